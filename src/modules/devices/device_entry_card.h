#pragma once

#include "core/monitoring/presence_store.h"

#include <QWidget>

class KnownDevicesModel;
class OrvixButton;
class QLabel;

// One device in the narrow list: its picture, name, maker, addresses, first and last seen and whether
// it is online now, with its own rename, mark-as-known and forget buttons. Read by screen readers as
// one group named after the device.
class DeviceEntryCard : public QWidget
{
    Q_OBJECT
public:
    DeviceEntryCard(const KnownDevice &device, const KnownDevicesModel &model, bool canRename,
                    QWidget *parent = nullptr);

    const KnownDevice &device() const { return m_device; }
    QStringList lines() const;
    OrvixButton *renameButton() const { return m_rename; }
    OrvixButton *knownButton() const { return m_known; }
    OrvixButton *forgetButton() const { return m_forget; }

signals:
    void renameRequested(const KnownDevice &device);
    void knownRequested(const KnownDevice &device);
    void forgetRequested(const KnownDevice &device);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KnownDevice m_device;
    QList<QLabel *> m_lines;
    OrvixButton *m_rename = nullptr;
    OrvixButton *m_known = nullptr;
    OrvixButton *m_forget = nullptr;
};
