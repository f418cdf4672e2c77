/*
 * Turns each network sweep into stored presence. recordScan reduces the rows to SeenDevice keys.
 * Then, inside one transaction, readBefore loads what earlier scans left, compareScan works out
 * the changes, and writeScan stores the devices, opens and closes sessions and remembers the
 * gateway's hardware address. devices() reads the same tables back and merges rows that share a
 * key into one KnownDevice. Its rowIds are what setMarkedKnown and forget take. A device counts as
 * online while one of its sessions has no disconnected_at.
 */
#include "core/monitoring/presence_store.h"

#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/sqlite_connection.h"
#include "core/identity/identity_rules.h"
#include "core/utils/date_helper.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString &sameMac = DevicesDao::sameMac;

// Runs inside the scan's transaction, so it sees the state just before this scan's writes. Several
// rows can share one key, and their online flags are ORed: two rows with the same key, one without
// and one with an open session, give true.
PresenceBefore readBefore(SqliteConnection &db, const std::optional<QString> &gatewayIp)
{
    PresenceBefore before;
    const QueryResult rows = db.execute(
        u"SELECT d.mac_address AS mac, EXISTS (SELECT 1 FROM device_sessions s WHERE s.device_id = d.id "
        "AND s.disconnected_at IS NULL) AS online FROM devices d"_s);
    for (const QVariantMap &row : rows.rows) {
        const QString mac = macKey(row.value(u"mac"_s).toString());
        if (mac.isEmpty())
            continue;
        // operator[] inserts false for a key met the first time, so every stored key is in the map
        // even when offline. That is how compareScan tells "never seen" from "offline".
        bool &online = before.onlineByMac[mac];
        online = online || row.value(u"online"_s).toInt() != 0;
    }
    // Only the first matching row is read. With no gateway address, or no readable key, gatewayMac
    // stays absent and no gateway change can be reported.
    if (gatewayIp) {
        const QueryResult gateway = db.execute(
            u"SELECT mac_address FROM watched_gateways WHERE gateway_ip = ?"_s, QVariantList{*gatewayIp});
        if (!gateway.rows.isEmpty()) {
            const QString mac = macKey(gateway.rows.first().value(u"mac_address"_s).toString());
            if (!mac.isEmpty())
                before.gatewayMac = mac;
        }
    }
    return before;
}

// Seconds from a stored timestamp to another; absent when either cannot be read.
std::optional<qint64> secondsBetween(const QString &from, const QString &to)
{
    const QDateTime start = DateHelper::parse(from);
    const QDateTime end = DateHelper::parse(to);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return start.secsTo(end);
}

// Closes every open session of every row matched by the DevicesDao condition bound to `mac`, so a
// device stored under several rows loses all of them. A duration below 0 (timestamp before
// connected_at) is stored as 0, and an unparsable timestamp stores NULL.
void closeSessions(SqliteConnection &db, const QString &mac, const QString &timestamp)
{
    const QueryResult open = db.execute(
        u"SELECT id, connected_at FROM device_sessions WHERE disconnected_at IS NULL AND device_id IN "
        "(SELECT id FROM devices WHERE "_s +
            sameMac + u")"_s,
        QVariantList{mac});
    for (const QVariantMap &session : open.rows) {
        const std::optional<qint64> seconds =
            secondsBetween(session.value(u"connected_at"_s).toString(), timestamp);
        db.execute(u"UPDATE device_sessions SET disconnected_at = ?, session_duration_sec = ? WHERE id = ?"_s,
                   QVariantList{timestamp, seconds ? QVariant(std::max<qint64>(*seconds, 0)) : QVariant(),
                                session.value(u"id"_s)});
    }
}

// `rows` and `seen` are parallel lists built by recordScan, so index i is the same device in both.
// Devices are written before sessions are closed, all at one timestamp.
void writeScan(SqliteConnection &db, const QList<QVariantMap> &rows, const QList<SeenDevice> &seen,
               const ScanChanges &changes, const std::optional<QString> &gatewayIp,
               const std::optional<QString> &gatewayMacBefore, const QString &timestamp)
{
    const QSet<QString> appeared(changes.appeared.cbegin(), changes.appeared.cend());
    QSet<QString> written;
    QStringList gatewayMacs;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SeenDevice &device = seen[i];
        // Collected before the duplicate skip below, so a second answer of an already written key
        // still counts as a gateway candidate.
        if (gatewayIp && !device.mac.isEmpty() && device.ip == *gatewayIp)
            gatewayMacs << device.mac;
        // One write per device: a hardware address that answered on two addresses keeps the first.
        if (!device.mac.isEmpty()) {
            if (written.contains(device.mac))
                continue;
            written.insert(device.mac);
        }
        // Keyless rows skip the deduplication above, so each is stored on its own; the last
        // argument tells the DAO whether a key exists.
        const DevicesDao::Stored stored = DevicesDao::store(db, rows[i], timestamp, !device.mac.isEmpty());
        // Only the first row of each key gets here, so an appeared device gets one session.
        // Keyless rows never match, because compareScan leaves them out of `appeared`.
        if (appeared.contains(device.mac))
            db.execute(u"INSERT INTO device_sessions (device_id, connected_at) VALUES (?, ?)"_s,
                       QVariantList{stored.id, timestamp});
    }
    for (const QString &mac : changes.left)
        closeSessions(db, mac, timestamp);

    // Nothing is written when no key answered on the gateway address, so the stored one stays.
    // Example: AA known, and BB then AA answer, so AA stays; BB then CC answer, so BB is stored.
    if (!gatewayMacs.isEmpty()) {
        // The one known stays while it still answers (beside another one, say); otherwise the first.
        const QString keep = gatewayMacBefore && gatewayMacs.contains(*gatewayMacBefore)
                                 ? *gatewayMacBefore
                                 : gatewayMacs.first();
        db.execute(u"INSERT INTO watched_gateways (gateway_ip, mac_address, seen_at) VALUES (?, ?, ?) "
                   "ON CONFLICT (gateway_ip) DO UPDATE SET mac_address = excluded.mac_address, "
                   "seen_at = excluded.seen_at"_s,
                   QVariantList{*gatewayIp, keep, timestamp});
    }
}

// Comma-separated decimal ids for an IN (...) list; for example, {3, 7} gives "3,7". Callers
// return early on an empty list.
QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace

PresenceStore::PresenceStore(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

PresenceStore::~PresenceStore() = default;

// Keys are computed once here, so compareScan and writeScan see the same values, and anyMac
// decides whether presence is compared at all.
QCoro::Task<ScanChanges> PresenceStore::recordScan(QList<QVariantMap> devices,
                                                   std::optional<QString> gatewayIp, QString timestamp)
{
    QList<SeenDevice> seen;
    bool anyMac = false;
    for (const QVariantMap &row : std::as_const(devices)) {
        seen << SeenDevice{row.value(u"ip_address"_s).toString(),
                           macKey(row.value(u"mac_address"_s).toString())};
        anyMac = anyMac || !seen.last().mac.isEmpty();
    }
    // Shared with the closure, so the changes it computes can still be read after the await. When
    // anyMac is false it stays default: no session opens or closes, and firstScan stays false.
    auto changes = std::make_shared<ScanChanges>();
    std::function<void(SqliteConnection &)> work = [devices, seen, anyMac, gatewayIp, timestamp,
                                                    changes](SqliteConnection &db) {
        std::optional<QString> gatewayMacBefore;
        if (anyMac) {
            const PresenceBefore before = readBefore(db, gatewayIp);
            *changes = compareScan(before, seen, gatewayIp);
            gatewayMacBefore = before.gatewayMac;
        }
        writeScan(db, devices, seen, *changes, gatewayIp, gatewayMacBefore, timestamp);
    };
    co_await m_db->transaction(std::move(work));
    ScanChanges result = *changes;
    co_return result;
}

QCoro::Task<ScanChanges> PresenceStore::recordScan(QList<SeenDevice> seen, std::optional<QString> gatewayIp,
                                                   QString timestamp)
{
    QList<QVariantMap> rows;
    for (const SeenDevice &device : std::as_const(seen))
        rows << QVariantMap{{u"ip_address"_s, device.ip}, {u"mac_address"_s, device.mac}};
    co_return co_await recordScan(std::move(rows), std::move(gatewayIp), std::move(timestamp));
}

// Rows come newest first, so the first row of each key supplies the address, names and kind. Later
// rows add only their id, an earlier first_seen, and their online and known marks. Rows 9 (newest)
// and 4 with one key give rowIds {9, 4}.
QCoro::Task<QList<KnownDevice>> PresenceStore::devices()
{
    const QueryResult rows = co_await m_db->execute(
        u"SELECT d.id, d.ip_address, d.mac_address, d.hostname, d.manufacturer, d.kind, d.first_seen, "
        "d.last_seen, d.scans_seen, d.known_at, EXISTS (SELECT 1 FROM device_sessions s WHERE s.device_id = "
        "d.id AND "
        "s.disconnected_at IS NULL) AS online FROM devices d ORDER BY d.last_seen DESC, d.id DESC"_s);
    QList<KnownDevice> devices;
    // Index into `devices` for each key. Keyless rows are never entered here, so each becomes a
    // device of its own.
    QHash<QString, qsizetype> indexOfMac;
    for (const QVariantMap &row : rows.rows) {
        const QString mac = macKey(row.value(u"mac_address"_s).toString());
        const QString firstSeen = row.value(u"first_seen"_s).toString();
        const bool online = row.value(u"online"_s).toInt() != 0;
        const bool known = !row.value(u"known_at"_s).isNull();
        const auto existing = mac.isEmpty() ? indexOfMac.cend() : indexOfMac.constFind(mac);
        if (existing != indexOfMac.cend()) {
            // An older row of the same device: it adds its time and its marks, not its address.
            KnownDevice &device = devices[*existing];
            device.rowIds << row.value(u"id"_s).toLongLong();
            if (!firstSeen.isEmpty() && (device.firstSeen.isEmpty() || firstSeen < device.firstSeen))
                device.firstSeen = firstSeen;
            device.online = device.online || online;
            device.markedKnown = device.markedKnown || known;
            continue;
        }
        KnownDevice device;
        device.rowIds << row.value(u"id"_s).toLongLong();
        device.mac = mac;
        device.ip = row.value(u"ip_address"_s).toString();
        device.hostname = row.value(u"hostname"_s).toString();
        device.manufacturer = row.value(u"manufacturer"_s).toString();
        device.kind = IdentityRules::kindOfKey(row.value(u"kind"_s).toString());
        device.firstSeen = firstSeen;
        device.lastSeen = row.value(u"last_seen"_s).toString();
        const QVariant scans = row.value(u"scans_seen"_s);
        if (!scans.isNull())
            device.scansSeen = scans.toInt();
        device.online = online;
        device.markedKnown = known;
        if (!mac.isEmpty())
            indexOfMac.insert(mac, devices.size());
        devices << device;
    }
    co_return devices;
}

// Marking stores the current timestamp in known_at and unmarking stores NULL. devices() ORs the
// mark across a device's rows, so unmarking needs all of its rowIds.
QCoro::Task<void> PresenceStore::setMarkedKnown(QList<qint64> rowIds, bool known)
{
    if (rowIds.isEmpty())
        co_return;
    const QVariantList params{known ? QVariant(DateHelper::timestampNow()) : QVariant()};
    co_await m_db->execute(u"UPDATE devices SET known_at = ? WHERE id IN ("_s + idList(rowIds) + u")"_s,
                           params);
}

// Sessions are deleted before their devices, in one transaction, so no session outlives its row
// and a failure deletes nothing.
QCoro::Task<void> PresenceStore::forget(QList<qint64> rowIds)
{
    if (rowIds.isEmpty())
        co_return;
    const QString ids = idList(rowIds);
    std::function<void(SqliteConnection &)> work = [ids](SqliteConnection &db) {
        db.execute(u"DELETE FROM device_sessions WHERE device_id IN ("_s + ids + u")"_s);
        db.execute(u"DELETE FROM devices WHERE id IN ("_s + ids + u")"_s);
    };
    co_await m_db->transaction(std::move(work));
}
