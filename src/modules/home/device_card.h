#pragma once

#include "core/identity/device_identity.h"

#include <QList>
#include <QWidget>

class IconButton;
class QLabel;

// One device of the list: a picture of its kind beside its name, kind, maker, address and hardware
// address, in the device-card box, and a button to give it a name of one's own. What it shows follows
// setIdentity() in place, so a card never moves while names arrive.
class DeviceCard : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceCard(const DeviceIdentity &identity, QWidget *parent = nullptr);

    void setIdentity(const DeviceIdentity &identity);
    const DeviceIdentity &identity() const { return m_identity; }
    DeviceKind kind() const { return m_kind; }
    // The lines shown, in order ("Nome: ...", the kind, the maker, "IP: ...", "MAC: ...").
    QStringList lines() const;
    // A line under the others about what the last scan saw of the device ("New", or, as a warning,
    // an address shared with another device).
    void addMark(const QString &text, bool warning);
    QStringList marks() const;
    // Absent for a device without a hardware address: names are kept by it.
    IconButton *renameButton() const { return m_rename; }

signals:
    // The person asked to name this device.
    void renameRequested(const DeviceIdentity &identity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showIdentity();

    DeviceIdentity m_identity;
    DeviceKind m_kind = DeviceKind::Other;
    QLabel *m_icon;
    QList<QLabel *> m_lines;
    IconButton *m_rename = nullptr;
    QList<QLabel *> m_marks;
    class QVBoxLayout *m_column = nullptr;
};
