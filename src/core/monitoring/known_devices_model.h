#pragma once

#include "core/monitoring/presence_store.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>

// Every device ever seen, for the device list: one row per device, one column per fact. Display text
// under Qt::DisplayRole (in the person's language), the value to sort by under SortRole (addresses by
// number, times as stored, online before offline), the device under DeviceRole.
class KnownDevicesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What tells devices apart and what changes first; what a grid too narrow scrolls to, last.
    enum Column { Name, Address, Online, Known, Maker, HardwareAddress, FirstSeen, LastSeen, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int DeviceRole = Qt::UserRole + 2;

    // The name its owner gave a device (by hardware address); empty when none.
    using OwnerName = std::function<QString(const QString &mac)>;

    explicit KnownDevicesModel(QObject *parent = nullptr);

    void setDevices(QList<KnownDevice> devices);
    void setOwnerName(OwnerName ownerName);
    const QList<KnownDevice> &devices() const { return m_devices; }

    // What the device goes by: its owner's name, else the name it gave itself, else "".
    QString nameOf(const KnownDevice &device) const;
    // The cell's text.
    QString text(const KnownDevice &device, Column column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<KnownDevice> m_devices;
    OwnerName m_ownerName;
};
