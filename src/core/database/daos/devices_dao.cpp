/*
 * Reads and writes the devices and device_names tables through the shared AppDatabase. store holds
 * the rule for matching one scanned device and runs synchronously on a connection inside a
 * transaction someone else holds. insertOrUpdate wraps store in a transaction of its own, while
 * every other method queues a single statement and awaits it. sameMac upper-cases the stored
 * column and turns hyphens into colons before comparing, so "aa-bb-cc-dd-ee-ff" as stored matches
 * a bound "AA:BB:CC:DD:EE:FF".
 */
#include "core/database/daos/devices_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/row_statements.h"
#include "core/database/sqlite_connection.h"
#include "core/identity/hardware_address.h"
#include "core/utils/date_helper.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString table = u"devices"_s;
// The only keys a row may carry into an INSERT or UPDATE here; any other key, such as id, makes
// RowStatements throw DatabaseError.
const QStringList writableColumns = {u"ip_address"_s, u"mac_address"_s, u"manufacturer"_s, u"hostname"_s,
                                     u"kind"_s,       u"first_seen"_s,  u"last_seen"_s,    u"scans_seen"_s};

} // namespace

const QString DevicesDao::sameMac = u"REPLACE(UPPER(mac_address), '-', ':') = ?"_s;

DevicesDao::DevicesDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

DevicesDao::Stored DevicesDao::store(SqliteConnection &db, QVariantMap row, const QString &timestamp,
                                     bool countScan)
{
    const QVariantList ip{row.value(u"ip_address"_s)};
    if (ip.first().isNull() || ip.first().toString().isEmpty())
        throw std::invalid_argument("a device needs an ip_address");

    // A device is known by its hardware address; one that gave none (or none that reads as one) by
    // its IP address.
    const QString mac = macKey(row.value(u"mac_address"_s).toString());
    // Several rows can share one hardware address: the most recently seen one wins, and the higher
    // id breaks ties. The IP lookup has no ORDER BY and takes whichever row SQLite yields first.
    const QueryResult found = mac.isEmpty() ? db.execute(u"SELECT id FROM devices WHERE ip_address = ?"_s, ip)
                                            : db.execute(u"SELECT id FROM devices WHERE "_s + sameMac +
                                                             u" ORDER BY last_seen DESC, id DESC LIMIT 1"_s,
                                                         QVariantList{mac});
    // The caller cannot set first_seen or scans_seen: this method writes first_seen only on insert
    // and scans_seen only as 1 or by increment.
    row.remove(u"first_seen"_s);
    row.remove(u"scans_seen"_s);
    row.insert(u"last_seen"_s, timestamp);
    if (!found.rows.isEmpty()) {
        const qint64 id = found.rows.first().value(u"id"_s).toLongLong();
        // Here row always holds at least ip_address and last_seen, so the UPDATE is never empty;
        // columns whose keys are absent keep their stored values.
        const auto update = RowStatements::update(table, writableColumns, row, id);
        db.execute(update.sql, update.params);
        // A count that was never kept stays unknown rather than starting again from nothing.
        if (countScan)
            db.execute(u"UPDATE devices SET scans_seen = scans_seen + 1 WHERE id = ?"_s, QVariantList{id});
        return {id, false};
    }
    // A new row gets first_seen equal to last_seen; without countScan, scans_seen is left out of
    // the INSERT altogether.
    row.insert(u"first_seen"_s, timestamp);
    if (countScan)
        row.insert(u"scans_seen"_s, 1);
    const auto insert = RowStatements::insert(table, writableColumns, row);
    return {db.execute(insert.sql, insert.params).lastInsertId, true};
}

QCoro::Task<qint64> DevicesDao::insertOrUpdate(QVariantMap row)
{
    // Checked here as well as in store, so a row without an address fails before any job is queued
    // to the database thread.
    const QVariant ip = row.value(u"ip_address"_s);
    if (ip.isNull() || ip.toString().isEmpty())
        throw std::invalid_argument("a device needs an ip_address");
    // The work runs on the database thread, so it writes the id into a shared cell that this
    // coroutine reads once the transaction has finished; the timestamp is taken when the job runs,
    // not when it is queued.
    auto id = std::make_shared<qint64>(0);
    std::function<void(SqliteConnection &)> work = [row, id](SqliteConnection &db) {
        *id = store(db, row, DateHelper::timestampNow(), false).id;
    };
    co_await m_db->transaction(std::move(work));
    const qint64 stored = *id;
    co_return stored;
}

QCoro::Task<std::optional<QString>> DevicesDao::getLastScanTime()
{
    // SQLite sorts NULL below every text, so with DESC a row without last_seen comes last; the
    // null check below fires only when no row has one.
    const QueryResult result =
        co_await m_db->execute(u"SELECT last_seen FROM devices ORDER BY last_seen DESC LIMIT 1"_s);
    if (result.rows.isEmpty())
        co_return std::nullopt;
    const QVariant value = result.rows.first().value(u"last_seen"_s);
    if (value.isNull())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<QList<QVariantMap>> DevicesDao::getAll()
{
    const QueryResult result = co_await m_db->execute(u"SELECT * FROM devices ORDER BY id"_s);
    co_return result.rows;
}

QCoro::Task<void> DevicesDao::updateIdentity(QString ip, QString mac, QString hostname, QString manufacturer,
                                             QString kind)
{
    const QString key = macKey(mac);
    // An empty kind is stored as NULL; hostname and manufacturer are written as given.
    const QVariant storedKind = kind.isEmpty() ? QVariant() : QVariant(kind);
    if (key.isEmpty()) {
        const QVariantList params{hostname, manufacturer, storedKind, ip};
        co_await m_db->execute(
            u"UPDATE devices SET hostname = ?, manufacturer = ?, kind = ? WHERE ip_address = ?"_s, params);
        co_return;
    }
    // Only this device: another one that had this address before keeps its own name.
    const QVariantList params{hostname, manufacturer, storedKind, key};
    // The subquery picks the same row that store would match; when no row carries this address,
    // nothing changes.
    co_await m_db->execute(
        u"UPDATE devices SET hostname = ?, manufacturer = ?, kind = ? WHERE id = (SELECT id FROM devices WHERE "_s +
            sameMac + u" ORDER BY last_seen DESC, id DESC LIMIT 1)"_s,
        params);
}

QCoro::Task<void> DevicesDao::deleteAll()
{
    // Two statements queued one after the other, not one transaction: if the first throws, the
    // second never runs.
    co_await m_db->execute(u"DELETE FROM devices"_s);
    co_await m_db->execute(u"DELETE FROM device_names"_s);
}

QCoro::Task<QMap<QString, QString>> DevicesDao::ownerNames()
{
    const QueryResult result = co_await m_db->execute(u"SELECT mac_address, name FROM device_names"_s);
    QMap<QString, QString> names;
    for (const QVariantMap &row : result.rows)
        names.insert(row.value(u"mac_address"_s).toString(), row.value(u"name"_s).toString());
    co_return names;
}

QCoro::Task<void> DevicesDao::setOwnerName(QString mac, QString name)
{
    if (mac.isEmpty() || name.isEmpty())
        throw std::invalid_argument("an owner name needs a hardware address and a name");
    // The address is stored as given, not passed through macKey, so ownerNames and removeOwnerName
    // see exactly this text.
    const QVariantList params{mac, name, DateHelper::timestampNow()};
    co_await m_db->execute(u"INSERT INTO device_names (mac_address, name, named_at) VALUES (?, ?, ?) "
                           "ON CONFLICT (mac_address) DO UPDATE SET name = excluded.name, "
                           "named_at = excluded.named_at"_s,
                           params);
}

QCoro::Task<void> DevicesDao::removeOwnerName(QString mac)
{
    const QVariantList params{mac};
    co_await m_db->execute(u"DELETE FROM device_names WHERE mac_address = ?"_s, params);
}
