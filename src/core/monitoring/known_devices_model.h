#pragma once

#include "core/identity/device_identity.h"
#include "core/monitoring/presence_store.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <optional>

// Every device ever seen, for the device list: one row per device, one column per fact. Display text
// under Qt::DisplayRole (in the person's language), the value to sort by under SortRole (addresses by
// number, times as stored, online before offline), the device under DeviceRole, its kind under
// KindRole. A device goes by the name its cards on the home screen give it (IdentityTexts).
class KnownDevicesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What tells devices apart and what changes first; what a grid too narrow scrolls to, last.
    enum Column { Name, Address, Online, Known, Maker, HardwareAddress, FirstSeen, LastSeen, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int DeviceRole = Qt::UserRole + 2;
    static constexpr int KindRole = Qt::UserRole + 3; // int(DeviceKind)

    // The name its owner gave a device (by hardware address); empty when none.
    using OwnerName = std::function<QString(const QString &mac)>;
    // What the last scan learned of the device at this address; absent when it saw none there.
    using LastScan = std::function<std::optional<DeviceIdentity>(const QString &ip)>;

    explicit KnownDevicesModel(QObject *parent = nullptr);

    void setDevices(QList<KnownDevice> devices);
    void setOwnerName(OwnerName ownerName);
    void setLastScan(LastScan lastScan);
    // What the last scan knows changed (a name arrived): every row is read again.
    void refreshIdentities();
    const QList<KnownDevice> &devices() const { return m_devices; }

    // Everything known of the device: as the last scan saw it when it saw this device (the same
    // hardware address at its address), else as stored; with its owner's name.
    DeviceIdentity identityOf(const KnownDevice &device) const;
    // The cell's text.
    QString text(const KnownDevice &device, Column column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<KnownDevice> m_devices;
    OwnerName m_ownerName;
    LastScan m_lastScan;
};
