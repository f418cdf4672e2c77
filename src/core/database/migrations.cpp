#include "core/database/migrations.h"

#include "core/database/models/network_stat.h"
#include "core/database/sqlite_connection.h"

#include <QStringList>

namespace {

// Version 4: latency figures of each speed test. Nullable, no default: older tests read as not
// measured, never as 0.
void addLatencyColumns(SqliteConnection &db)
{
    for (const auto &[name, type] : NetworkStat::latencyColumns())
        db.execute(QStringLiteral("ALTER TABLE network_stats ADD COLUMN %1 %2").arg(name, type));
}

// Version 5: the scans are read newest first a page at a time, and trimmed by date.
void addScanDateIndex(SqliteConnection &db)
{
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_scan_history_date ON scan_history(date);"));
}

// Version 6: the names people give their devices, kept by hardware address ("AA:BB:CC:DD:EE:FF")
// so that a device keeps its name whatever address it gets.
void addDeviceNames(SqliteConnection &db)
{
    db.execute(QStringLiteral(
        "CREATE TABLE device_names (mac_address TEXT PRIMARY KEY, name TEXT NOT NULL, named_at TEXT)"));
}

// Version 7: presence, kept by hardware address: how many scans saw each device and whether its
// owner marked it as known; and, for each gateway address, the hardware address that last answered
// for it.
void addPresence(SqliteConnection &db)
{
    db.execute(QStringLiteral("ALTER TABLE devices ADD COLUMN scans_seen INTEGER"));
    db.execute(QStringLiteral("ALTER TABLE devices ADD COLUMN known_at TEXT"));
    db.execute(QStringLiteral(
        "CREATE TABLE watched_gateways (gateway_ip TEXT PRIMARY KEY, mac_address TEXT, seen_at TEXT)"));
}

// Version 8: the kind of each device as its last scan recognised it, so that a device the last scan
// did not see keeps its picture; absent for a device stored before.
void addDeviceKind(SqliteConnection &db)
{
    db.execute(QStringLiteral("ALTER TABLE devices ADD COLUMN kind TEXT"));
}

} // namespace

void Migrations::onCreate(SqliteConnection &db, int version)
{
    Q_UNUSED(version)
    const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, ip_address TEXT, "
            "mac_address TEXT, manufacturer TEXT, hostname TEXT, first_seen TEXT, last_seen TEXT)"),
        QStringLiteral("CREATE INDEX idx_devices_mac ON devices(mac_address);"),
        QStringLiteral("CREATE INDEX idx_devices_ip ON devices(ip_address);"),
        QStringLiteral(
            "CREATE TABLE device_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, device_id INTEGER, "
            "connected_at TEXT, disconnected_at TEXT, session_duration_sec INTEGER, traffic_mb REAL, "
            "FOREIGN KEY(device_id) REFERENCES devices(id))"),
        QStringLiteral("CREATE INDEX idx_device_sessions_device ON device_sessions(device_id);"),
        QStringLiteral("CREATE TABLE network_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, "
                       "download_speed REAL, upload_speed REAL, ping REAL, availability_percent REAL, "
                       "total_traffic_mb REAL, created_at TEXT)"),
        QStringLiteral("CREATE INDEX idx_network_stats_date ON network_stats(date);"),
        QStringLiteral(
            "CREATE TABLE scan_history (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, ips TEXT)"),
    };
    for (const QString &statement : statements)
        db.execute(statement);
    addLatencyColumns(db);
    addScanDateIndex(db);
    addDeviceNames(db);
    addPresence(db);
    addDeviceKind(db);
}

void Migrations::onUpgrade(SqliteConnection &db, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion)
    if (oldVersion < 2)
        db.execute(QStringLiteral("ALTER TABLE network_stats ADD COLUMN ping REAL DEFAULT 0"));
    if (oldVersion < 3)
        db.execute(QStringLiteral(
            "CREATE TABLE scan_history (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, ips TEXT)"));
    if (oldVersion < 4)
        addLatencyColumns(db);
    if (oldVersion < 5)
        addScanDateIndex(db);
    if (oldVersion < 6)
        addDeviceNames(db);
    if (oldVersion < 7)
        addPresence(db);
    if (oldVersion < 8)
        addDeviceKind(db);
}

QStringList Migrations::missing(SqliteConnection &db)
{
    // The tables the record stores read and write, with the columns they name.
    static const QList<std::pair<QString, QStringList>> needed = [] {
        QList<std::pair<QString, QStringList>> tables = {
            {QStringLiteral("devices"),
             {QStringLiteral("id"), QStringLiteral("ip_address"), QStringLiteral("mac_address"),
              QStringLiteral("manufacturer"), QStringLiteral("hostname"), QStringLiteral("first_seen"),
              QStringLiteral("last_seen"), QStringLiteral("scans_seen"), QStringLiteral("known_at"),
              QStringLiteral("kind")}},
            {QStringLiteral("network_stats"),
             {QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("download_speed"),
              QStringLiteral("upload_speed"), QStringLiteral("ping"), QStringLiteral("availability_percent"),
              QStringLiteral("total_traffic_mb"), QStringLiteral("created_at")}},
            {QStringLiteral("scan_history"),
             {QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("ips")}},
            {QStringLiteral("watched_gateways"),
             {QStringLiteral("gateway_ip"), QStringLiteral("mac_address"), QStringLiteral("seen_at")}},
            {QStringLiteral("device_names"),
             {QStringLiteral("mac_address"), QStringLiteral("name"), QStringLiteral("named_at")}},
        };
        for (const auto &latencyColumn : NetworkStat::latencyColumns())
            tables[1].second.append(latencyColumn.first);
        return tables;
    }();
    QStringList absent;
    for (const auto &[table, columns] : needed) {
        const QueryResult found =
            db.execute(QStringLiteral("SELECT name FROM pragma_table_info(?)"), QVariantList{table});
        if (found.rows.isEmpty()) {
            absent << table;
            continue;
        }
        QStringList present;
        for (const QVariantMap &row : found.rows)
            present << row.value(QStringLiteral("name")).toString();
        for (const QString &column : columns) {
            if (!present.contains(column))
                absent << table + QLatin1Char('.') + column;
        }
    }
    return absent;
}
