#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDatabase;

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

    // `row` holds ip_address (required), mac_address, hostname and manufacturer. A known device has its
    // row updated (first_seen kept, last_seen moved to now); a new one is inserted with both set to now.
    // Yields the device's row id.
    virtual QCoro::Task<qint64> insertOrUpdate(QVariantMap row);
    // The last_seen text of the most recently seen device, or nothing for an empty table.
    virtual QCoro::Task<std::optional<QString>> getLastScanTime();
    // Every row with all its columns, in the order the devices were first stored.
    virtual QCoro::Task<QList<QVariantMap>> getAll();
    // Writes the host name and maker learned after the device was stored, for every row of this
    // address; first_seen and last_seen stay as they are.
    virtual QCoro::Task<void> updateIdentity(QString ip, QString hostname, QString manufacturer);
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
