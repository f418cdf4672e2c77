#pragma once

#include "core/monitoring/presence_store.h"
#include "core/monitoring/scan_changes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// What changed on the network from one scan to the next, and every device ever seen. The home
// controller hands over each sweep and says when it is stored; the device cards ask what to mark, the alerts
// hear scanCompared(), the device list hears devicesChanged(). Lives on the UI thread.
class NetworkWatch : public QObject
{
    Q_OBJECT

public:
    explicit NetworkWatch(std::shared_ptr<PresenceStore> store, QObject *parent = nullptr);
    ~NetworkWatch() override;

    // Compares the sweep with what was known and stores its devices, each once with its presence and
    // what is known of it (rows as DevicesDao::store takes them, in the sweep's order), all in one
    // transaction (PresenceStore::recordScan); the changes wait for publishRecordedScan(). A failure
    // to store reaches the caller, and then nothing of the scan is stored: its new devices are still
    // new to the next scan.
    QCoro::Task<> recordScan(std::optional<QString> gatewayIp, QList<QVariantMap> devices);
    // The scan's changes become the last ones; then scanCompared().
    void publishRecordedScan();
    // The scan could not be stored: no changes are told, the last ones are gone.
    void dropRecordedScan();

    // The changes the last scan brought; empty before the first.
    const ScanChanges &lastChanges() const { return m_lastChanges; }
    // Never seen before the last scan and not marked as known since.
    bool isNew(const QString &mac) const;
    // The hardware addresses this address answered with in the last sweep, when there were several.
    QStringList duplicateMacsOf(const QString &ip) const;
    // The gateway's change the last scan found, when this address is that gateway.
    std::optional<GatewayChange> gatewayChangeOf(const QString &ip) const;
    int newDeviceCount() const;
    // What a device's card says about it after the last scan, in the person's language: "New", the
    // other hardware addresses its address answered with, the one the gateway answered with before.
    struct Mark
    {
        QString text;
        bool warning = false;
    };
    QList<Mark> marksOf(const QString &ip, const QString &mac) const;

    // Every device ever seen, the one seen last first. Failures reach the caller.
    QCoro::Task<QList<KnownDevice>> devices();
    // No "new" mark and no alert for it from now on. Failures reach the caller.
    QCoro::Task<> setMarkedKnown(KnownDevice device, bool known);
    // Forgets every row of the device and its sessions. Failures reach the caller.
    QCoro::Task<> forget(KnownDevice device);

signals:
    void scanCompared(const ScanChanges &changes);
    // The stored devices changed (a scan, a mark, a device forgotten).
    void devicesChanged();

private:
    std::shared_ptr<PresenceStore> m_store;
    ScanChanges m_lastChanges;
    std::optional<ScanChanges> m_recorded; // stored, waiting for the scan's devices to be stored
    bool m_recordedAny = false;            // the recorded scan stored devices
    QSet<QString> m_markedKnown;           // marked since the last scan
};
