#pragma once

#include "core/identity/device_identity.h"
#include "core/monitoring/scan_changes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDatabase;

// One device of the list of every device ever seen: everything stored about one hardware address
// (several rows of `devices` when the device changed its address before devices were kept by
// hardware address), or about one row without a hardware address.
struct KnownDevice
{
    QList<qint64> rowIds; // the `devices` rows it is made of, the newest first
    QString mac;          // as macKey gives it; empty for a device that gave none
    QString ip;           // the address it answered on last
    QString hostname;
    QString manufacturer;
    std::optional<DeviceKind> kind; // as its last scan recognised it; absent when not stored
    QString firstSeen;              // stored timestamps; empty when not stored
    QString lastSeen;
    std::optional<int> scansSeen; // absent for a device stored before scans were counted
    bool online = false;          // seen by the last scan
    bool markedKnown = false;

    bool operator==(const KnownDevice &other) const = default;
};

// Presence in the `devices` and `device_sessions` tables, by hardware address: a session opens when
// a device appears and closes when a scan no longer sees it. Database failures are not caught here.
class PresenceStore
{
public:
    explicit PresenceStore(std::shared_ptr<AppDatabase> db);
    virtual ~PresenceStore();

    // In one transaction, so that a scan's devices are either all stored or none is: compares the
    // sweep with what was stored before it (compareScan), then stores each device once, its presence
    // with its identity. `devices` are rows as DevicesDao::store takes them (ip_address, mac_address
    // and whatever else is known: hostname, manufacturer, kind), in the sweep's order. Every hardware
    // address seen gets its row (a new one for a device never seen) with `last_seen` = `timestamp`
    // and one more scan; those that appeared get a session from `timestamp`, those that left have
    // theirs closed at `timestamp`; the gateway's hardware address is kept for the next scan. A
    // device without a hardware address is stored by its address, but compares with nothing; a sweep
    // without any hardware address changes no presence (it saw no device it could tell apart, which
    // is not the same as every device having left) and yields no changes.
    virtual QCoro::Task<ScanChanges> recordScan(QList<QVariantMap> devices, std::optional<QString> gatewayIp,
                                                QString timestamp);
    // The same for a sweep alone: the devices' names, makers and kinds stay as stored.
    QCoro::Task<ScanChanges> recordScan(QList<SeenDevice> seen, std::optional<QString> gatewayIp,
                                        QString timestamp);
    // Every device ever seen, the one seen last first.
    virtual QCoro::Task<QList<KnownDevice>> devices();
    virtual QCoro::Task<void> setMarkedKnown(QList<qint64> rowIds, bool known);
    // Deletes the rows and their sessions: seen again, the device is new.
    virtual QCoro::Task<void> forget(QList<qint64> rowIds);

private:
    std::shared_ptr<AppDatabase> m_db;
};
