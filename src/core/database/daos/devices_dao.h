#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDatabase;
class SqliteConnection;

// The `devices` table: one row per device ever seen, matched by its hardware address (by its IP
// address when it gave none); and the `device_names` table: the names people give their devices,
// kept by hardware address.
// Database failures are not caught here; they reach the caller as exceptions.
class DevicesDao
{
public:
    explicit DevicesDao(std::shared_ptr<AppDatabase> db);
    virtual ~DevicesDao() = default;

    // SQL condition on devices.mac_address: the stored address reads as the bound macKey form.
    static const QString sameMac;

    // `row` holds ip_address (required), mac_address, hostname, manufacturer and kind (the columns
    // absent keep what is stored). A known device has its row updated (first_seen kept, last_seen
    // moved to now); a new one is inserted with both set to now. Yields the device's row id.
    virtual QCoro::Task<qint64> insertOrUpdate(QVariantMap row);

    struct Stored
    {
        qint64 id = 0;
        bool inserted = false;
    };
    // What insertOrUpdate does, at `timestamp`, inside a transaction the caller holds (a scan stores
    // all its devices and their presence in one). With `countScan`, one more scan saw the device (a
    // new row starts at 1; a count never kept stays unknown).
    static Stored store(SqliteConnection &db, QVariantMap row, const QString &timestamp, bool countScan);
    // The last_seen text of the most recently seen device, or nothing for an empty table.
    virtual QCoro::Task<std::optional<QString>> getLastScanTime();
    // Every row with all its columns, in the order the devices were first stored.
    virtual QCoro::Task<QList<QVariantMap>> getAll();
    // Writes the host name, maker and kind learned after the device was stored into its row: the one
    // of this hardware address, or for a device without one, every row of this address. first_seen
    // and last_seen stay as they are.
    virtual QCoro::Task<void> updateIdentity(QString ip, QString mac, QString hostname, QString manufacturer,
                                             QString kind);
    // Every device and every owner name.
    virtual QCoro::Task<void> deleteAll();

    // Owner names by hardware address, in the form "AA:BB:CC:DD:EE:FF".
    virtual QCoro::Task<QMap<QString, QString>> ownerNames();
    // Gives the device with this hardware address its owner's name, replacing any earlier one.
    virtual QCoro::Task<void> setOwnerName(QString mac, QString name);
    virtual QCoro::Task<void> removeOwnerName(QString mac);

protected:
    std::shared_ptr<AppDatabase> m_db;
};
