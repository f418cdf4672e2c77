/*
 * Checks how the application database is opened and kept: a new file gets the full schema at
 * schemaVersion, an older one is upgraded with its rows kept and a .vN.bak copy beside it, and
 * files that are damaged, unreadable, made by another program or on a full disk fail with a
 * message while their bytes stay unchanged. RawDb talks to SQLite directly, beside the code under
 * test, to build files in each old layout and to read schema, columns and user_version afterwards.
 * fileHash compares a file's bytes before and after an open, and failureOf turns the DatabaseError
 * that awaitTask lets through into the text the checks inspect. The last tests cover statement
 * order on the database thread, error reporting and the process-wide instance.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/models/network_stat.h"
#include "small_disk.h"
#include "string_list.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <vector>

namespace {

// Direct access to a file, independent of the code under test, to build old files and inspect results.
class RawDb
{
public:
    // sqlite3_open creates the file when it is missing, which is how the tests make fixture files
    // at a fresh temporary path.
    explicit RawDb(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    // Closing on destruction matters: the tests scope a RawDb, or use a temporary one, so the file
    // is closed before AppDatabase or fileHash reads it.
    ~RawDb() { sqlite3_close(m_db); }
    // Runs one or more statements; any failure ends the whole test run through qFatal, naming the
    // statement and SQLite's message, because a fixture that could not be built makes every later
    // check meaningless.
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const QByteArray message(error);
            sqlite3_free(error);
            qFatal("%s: %s", sql, message.constData());
        }
    }
    // Collects the first column of every row as text; SQL NULL comes back from sqlite3_column_text
    // as a null pointer and is turned into the string "NULL" so it can be compared.
    QStringList column(const char *sql)
    {
        QStringList values;
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto *text = sqlite3_column_text(statement, 0);
            values << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text))
                            : QStringLiteral("NULL"));
        }
        sqlite3_finalize(statement);
        return values;
    }
    // A result without rows becomes an empty string and so 0.
    int userVersion() { return column("PRAGMA user_version").value(0).toInt(); }

private:
    sqlite3 *m_db = nullptr;
};

// A version-1 file: no ping column, indexes on devices, sessions and stats, and one device and one
// speed test, so an upgrade can be checked for keeping rows.
const char *versionOneSchema =
    "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, ip_address TEXT, mac_address TEXT, "
    "manufacturer TEXT, hostname TEXT, first_seen TEXT, last_seen TEXT);"
    "CREATE INDEX idx_devices_mac ON devices(mac_address);"
    "CREATE INDEX idx_devices_ip ON devices(ip_address);"
    "CREATE TABLE device_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, device_id INTEGER, connected_at "
    "TEXT, "
    "disconnected_at TEXT, session_duration_sec INTEGER, traffic_mb REAL, "
    "FOREIGN KEY(device_id) REFERENCES devices(id));"
    "CREATE INDEX idx_device_sessions_device ON device_sessions(device_id);"
    "CREATE TABLE network_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, download_speed REAL, "
    "upload_speed REAL, availability_percent REAL, total_traffic_mb REAL, created_at TEXT);"
    "CREATE INDEX idx_network_stats_date ON network_stats(date);"
    "INSERT INTO devices (ip_address, mac_address) VALUES ('192.168.0.7', 'aa:bb:cc:dd:ee:ff');"
    "INSERT INTO network_stats (date, download_speed, upload_speed, availability_percent, total_traffic_mb, "
    "created_at) VALUES ('2024-01-02T10:00:00.000', 95.5, 40.25, 100, 0, '2024-01-02T10:00:00.000');"
    "PRAGMA user_version = 1;";

// What the current version adds to a version-2 file besides scan_history.
const char *presenceSchema = "ALTER TABLE devices ADD COLUMN scans_seen INTEGER;"
                             "ALTER TABLE devices ADD COLUMN known_at TEXT;"
                             "CREATE TABLE watched_gateways (gateway_ip TEXT PRIMARY KEY, mac_address TEXT, "
                             "seen_at TEXT);"
                             "ALTER TABLE devices ADD COLUMN kind TEXT;";

// A version-2 file adds ping to network_stats but has none of the indexes of version 1; an upgrade
// from here keeps that, as the expected objects in olderFileIsUpgradedKeepingRows show.
const char *versionTwoSchema =
    "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, ip_address TEXT, mac_address TEXT, "
    "manufacturer TEXT, hostname TEXT, first_seen TEXT, last_seen TEXT);"
    "CREATE TABLE device_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, device_id INTEGER, connected_at "
    "TEXT, "
    "disconnected_at TEXT, session_duration_sec INTEGER, traffic_mb REAL, "
    "FOREIGN KEY(device_id) REFERENCES devices(id));"
    "CREATE TABLE network_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, download_speed REAL, "
    "upload_speed REAL, ping REAL, availability_percent REAL, total_traffic_mb REAL, created_at TEXT);"
    "INSERT INTO devices (ip_address, mac_address) VALUES ('192.168.0.7', 'aa:bb:cc:dd:ee:ff');"
    "INSERT INTO network_stats (date, download_speed, upload_speed, ping, availability_percent, "
    "total_traffic_mb, created_at) VALUES ('2024-01-02T10:00:00.000', 95.5, 40.25, 12.5, 100, 0, "
    "'2024-01-02T10:00:00.000');"
    "PRAGMA user_version = 2;";

// The columns a current file adds to network_stats for the latency figures.
QByteArray latencyColumnsSql()
{
    // One ALTER per name and type from NetworkStat::latencyColumns, the same list the code under
    // test uses, so the fixtures of versions 4 and later carry exactly the current latency
    // columns.
    QByteArray sql;
    for (const auto &[name, type] : NetworkStat::latencyColumns())
        sql += "ALTER TABLE network_stats ADD COLUMN " + name.toUtf8() + ' ' + type.toUtf8() + ';';
    return sql;
}

QByteArray versionPragma(int version)
{
    return "PRAGMA user_version = " + QByteArray::number(version) + ';';
}

// Fourteen names in column order; newFileGetsFullSchema expects them after the eight base columns
// of network_stats, which is why its nullability check counts "14" from cid 8 on.
const char *latencyNames[] = {
    "idle_latency",     "idle_latency_p90",     "idle_latency_samples",     "idle_latency_failed",
    "download_latency", "download_latency_p90", "download_latency_samples", "download_latency_failed",
    "upload_latency",   "upload_latency_p90",   "upload_latency_samples",   "upload_latency_failed",
    "jitter",           "latency_grade"};

// A file that cannot be opened hashes to an empty array, so comparing against a real hash fails
// rather than passing by accident.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// SQLite's own objects, such as the sqlite_sequence table AUTOINCREMENT creates, are left out; the
// "type name" strings are sorted so lists can be compared whole.
QStringList schemaObjects(RawDb &db)
{
    return db.column(
        "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY 1");
}

// Enough speed tests to fill many pages of the file.
void addManyStats(RawDb &db)
{
    // The recursive query counts i from 1 to 2000 and inserts one speed test per step, so the file
    // spans many pages and damage past the first page hits stored rows.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO network_stats (date, download_speed, upload_speed, availability_percent, "
            "total_traffic_mb, created_at) SELECT '2024-01-02T10:00:00.000', i, i, 100, 0, "
            "'2024-01-02T10:00:00.000' FROM n;");
}

// Overwrites bytes inside a page well past the first: the header still says "database", the content
// is damaged, as a failing disk or an interrupted copy leaves it.
void damagePastTheFirstPage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Requires more than eight pages of 4096 bytes, so the damaged spot lies well past the header.
    QVERIFY(file.size() > 8 * 4096);
    // The write starts 64 bytes into the third 4096-byte block from the end: in a 40960-byte file
    // that is offset 28736, where 256 bytes of 0xff go.
    QVERIFY(file.seek(file.size() - 3 * 4096 + 64));
    file.write(QByteArray(256, '\xff'));
}

// Returns the error text, or an empty string when the open succeeds, so a test that expects a
// failure fails on its first contains().
QString failureOf(QCoro::Task<std::shared_ptr<AppDatabase>> open)
{
    try {
        awaitTask(std::move(open));
    } catch (const DatabaseError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The whole text of a failure is for the person: it names the file and says it was left alone.
void expectUntouched(const QString &message, const QString &path, const QByteArray &hashBefore)
{
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("left untouched")), qPrintable(message));
    QCOMPARE(fileHash(path), hashBefore);
    // The folder must hold no file but the database itself: no upgrade copy and no journal file
    // left beside it.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), strings({"lanorix.db"}));
}

} // namespace

class TestAppDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes Qt's writable standard locations point at test folders instead of the user's
    // own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void newFileGetsFullSchema()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        // Opening a path where no file exists creates the file and its whole schema.
        awaitTask(AppDatabase::open(path));

        RawDb raw(path);
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
        QCOMPARE(schemaObjects(raw),
                 strings({"index idx_device_sessions_device", "index idx_devices_ip", "index idx_devices_mac",
                          "index idx_network_stats_date", "index idx_scan_history_date", "table device_names",
                          "table device_sessions", "table devices", "table network_stats",
                          "table scan_history", "table watched_gateways"}));
        QCOMPARE(raw.column("SELECT name FROM pragma_table_info('devices')"),
                 strings({"id", "ip_address", "mac_address", "manufacturer", "hostname", "first_seen",
                          "last_seen", "scans_seen", "known_at", "kind"}));
        // Readers elsewhere (another window, the command line) never hold up a write.
        QCOMPARE(raw.column("PRAGMA journal_mode"), strings({"wal"}));
        // The eight base columns come first, then every latency column in the order of
        // latencyNames.
        QStringList columns = strings({"id", "date", "download_speed", "upload_speed", "ping",
                                       "availability_percent", "total_traffic_mb", "created_at"});
        for (const char *name : latencyNames)
            columns << QString::fromLatin1(name);
        QCOMPARE(raw.column("SELECT name FROM pragma_table_info('network_stats')"), columns);
        // Nullable without a default: a test that measured no latency has none, not 0.
        QCOMPARE(raw.column("SELECT count(*) FROM pragma_table_info('network_stats') "
                            "WHERE cid >= 8 AND \"notnull\" = 0 AND dflt_value IS NULL"),
                 strings({"14"}));
    }

    void olderFileIsUpgradedKeepingRows_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QString>("expectedPing");
        // Version 1 had no ping, and its stored test reads 0.0 after the upgrade; every later
        // version already stored 12.5.
        QTest::newRow("version 1") << QByteArray(versionOneSchema) << QStringLiteral("0.0");
        QTest::newRow("version 2") << QByteArray(versionTwoSchema) << QStringLiteral("12.5");
        // Each further row rebuilds the file as that version left it: the version-2 schema plus
        // the objects the version had added, and its version number.
        QTest::newRow("version 3") << QByteArray(versionTwoSchema)
                                          .append("CREATE TABLE scan_history (id INTEGER PRIMARY KEY "
                                                  "AUTOINCREMENT, date TEXT, ips TEXT);")
                                          .append(versionPragma(3))
                                   << QStringLiteral("12.5");
        QTest::newRow("version 4") << QByteArray(versionTwoSchema)
                                          .append("CREATE TABLE scan_history (id INTEGER PRIMARY KEY "
                                                  "AUTOINCREMENT, date TEXT, ips TEXT);")
                                          .append(latencyColumnsSql())
                                          .append(versionPragma(4))
                                   << QStringLiteral("12.5");
        QTest::newRow("version 5") << QByteArray(versionTwoSchema)
                                          .append("CREATE TABLE scan_history (id INTEGER PRIMARY KEY "
                                                  "AUTOINCREMENT, date TEXT, ips TEXT);"
                                                  "CREATE INDEX idx_scan_history_date ON scan_history(date);")
                                          .append(latencyColumnsSql())
                                          .append(versionPragma(5))
                                   << QStringLiteral("12.5");
        QTest::newRow("version 6") << QByteArray(versionTwoSchema)
                                          .append("CREATE TABLE scan_history (id INTEGER PRIMARY KEY "
                                                  "AUTOINCREMENT, date TEXT, ips TEXT);"
                                                  "CREATE INDEX idx_scan_history_date ON scan_history(date);"
                                                  "CREATE TABLE device_names (mac_address TEXT PRIMARY KEY, "
                                                  "name TEXT NOT NULL, named_at TEXT);")
                                          .append(latencyColumnsSql())
                                          .append(versionPragma(6))
                                   << QStringLiteral("12.5");
        // Version 7 has everything presenceSchema adds except the kind column on devices.
        QTest::newRow("version 7") << QByteArray(versionTwoSchema)
                                          .append(
                                              "CREATE TABLE scan_history (id INTEGER PRIMARY KEY "
                                              "AUTOINCREMENT, date TEXT, ips TEXT);"
                                              "CREATE INDEX idx_scan_history_date ON scan_history(date);"
                                              "CREATE TABLE device_names (mac_address TEXT PRIMARY KEY, "
                                              "name TEXT NOT NULL, named_at TEXT);"
                                              "ALTER TABLE devices ADD COLUMN scans_seen INTEGER;"
                                              "ALTER TABLE devices ADD COLUMN known_at TEXT;"
                                              "CREATE TABLE watched_gateways (gateway_ip TEXT PRIMARY KEY, "
                                              "mac_address TEXT, seen_at TEXT);")
                                          .append(latencyColumnsSql())
                                          .append(versionPragma(7))
                                   << QStringLiteral("12.5");
    }

    void olderFileIsUpgradedKeepingRows()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QString, expectedPing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        QStringList objectsBefore;
        {
            RawDb raw(path);
            // sqlite3_exec runs every statement in the string, so one call builds the whole
            // fixture.
            raw.exec(schema.constData());
            objectsBefore = schemaObjects(raw);
        }

        // Hash and version are taken after the RawDb above has closed the file, so they describe
        // it as the open will find it.
        const QByteArray hashBefore = fileHash(path);
        const int versionBefore = RawDb(path).userVersion();

        auto db = awaitTask(AppDatabase::open(path));
        // Inserting into scan_history shows that the upgraded file has the table and takes writes.
        awaitTask(db->execute(QStringLiteral("INSERT INTO scan_history (date, ips) VALUES (?, ?)"),
                              {QStringLiteral("2024-01-03T09:00:00.000"), QStringLiteral("192.168.0.1")}));
        db.reset();

        // A copy of the file as it was, beside it, to undo the upgrade by hand.
        const QString copy = path + QStringLiteral(".v%1.bak").arg(versionBefore);
        // The copy is named after the version it came from, such as lanorix.db.v1.bak, and must
        // hold the old version, the old objects and the old speed test.
        QVERIFY(QFile::exists(copy));
        {
            RawDb old(copy);
            QCOMPARE(old.userVersion(), versionBefore);
            QCOMPARE(schemaObjects(old), objectsBefore);
            QCOMPARE(old.column("SELECT download_speed FROM network_stats"), strings({"95.5"}));
        }
        QVERIFY(fileHash(path) != hashBefore);

        RawDb raw(path);
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
        // The upgrade adds these four objects when missing; any other object an older file lacked,
        // such as the device indexes of a version-2 file, stays missing. The list is sorted like
        // schemaObjects' ORDER BY 1.
        QStringList expectedObjects = objectsBefore;
        for (const QString &object :
             {QStringLiteral("table scan_history"), QStringLiteral("index idx_scan_history_date"),
              QStringLiteral("table device_names"), QStringLiteral("table watched_gateways")}) {
            if (!expectedObjects.contains(object))
                expectedObjects << object;
        }
        expectedObjects.sort();
        QCOMPARE(schemaObjects(raw), expectedObjects);
        QCOMPARE(raw.column("PRAGMA journal_mode"), strings({"wal"}));
        // The three figures are joined as text, so the row reads 95.5/40.25/ followed by the
        // expected ping.
        QCOMPARE(raw.column("SELECT download_speed || '/' || upload_speed || '/' || ping FROM network_stats"),
                 QStringList{QStringLiteral("95.5/40.25/") + expectedPing});
        QCOMPARE(raw.column("SELECT mac_address FROM devices WHERE ip_address = '192.168.0.7'"),
                 strings({"aa:bb:cc:dd:ee:ff"}));
        // A test stored before latency was measured has none of its figures, never a 0.
        for (const char *name : latencyNames)
            QCOMPARE(raw.column((QByteArray("SELECT typeof(") + name + ") FROM network_stats").constData()),
                     strings({"null"}));
        // Scans were not counted then: absent, never 0.
        QCOMPARE(raw.column("SELECT scans_seen IS NULL AND known_at IS NULL AND kind IS NULL FROM devices"),
                 strings({"1"}));
    }

    // A current file needs no statement, and a file from a newer release keeps its schema and version:
    // neither is written to at all.
    void currentOrNewerFileIsLeftAlone_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("current") << AppDatabase::schemaVersion;
        QTest::newRow("newer release") << AppDatabase::schemaVersion + 1;
        // A version far beyond the current one, still to be opened without writing.
        QTest::newRow("much newer release") << 12;
    }

    void currentOrNewerFileIsLeftAlone()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        {
            RawDb raw(path);
            raw.exec(versionTwoSchema);
            // Besides the current objects the file gets a table the program does not know, which
            // must survive the open.
            raw.exec(
                "CREATE TABLE scan_history (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, ips TEXT);"
                "CREATE INDEX idx_scan_history_date ON scan_history(date);"
                "CREATE TABLE device_names (mac_address TEXT PRIMARY KEY, name TEXT NOT NULL, named_at TEXT);"
                "CREATE TABLE added_later (id INTEGER PRIMARY KEY, note TEXT);");
            raw.exec(latencyColumnsSql().constData());
            raw.exec(presenceSchema);
            raw.exec(versionPragma(version).constData());
            // Already in the journal mode the program keeps its files in.
            raw.exec("PRAGMA journal_mode = WAL");
        }
        // The hash is taken after the WAL switch, so the open and the read that follow must not
        // change a single byte.
        const QByteArray before = fileHash(path);

        auto db = awaitTask(AppDatabase::open(path));
        // The read proves the file was really opened and used, not just found.
        const QueryResult rows = awaitTask(db->execute(QStringLiteral("SELECT ping FROM network_stats")));
        QCOMPARE(rows.rows.size(), 1);
        db.reset();

        QCOMPARE(fileHash(path), before);
        RawDb raw(path);
        QCOMPARE(raw.userVersion(), version);
    }

    // Copies made before earlier upgrades (or anything else bearing the name) are never overwritten.
    void upgradeCopyTakesAFreeName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        // The first upgrade copy of this version-1 file would be .v1.bak, and the next candidate
        // .v1.2.bak; both are taken, so the open must move on to .v1.3.bak and leave the others
        // byte for byte.
        RawDb(path).exec(versionOneSchema);
        const QByteArray earlier("an earlier copy");
        for (const QString &taken : {path + QStringLiteral(".v1.bak"), path + QStringLiteral(".v1.2.bak")}) {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        awaitTask(AppDatabase::open(path));
        for (const QString &taken : {path + QStringLiteral(".v1.bak"), path + QStringLiteral(".v1.2.bak")}) {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), earlier);
        }
        QCOMPARE(RawDb(path + QStringLiteral(".v1.3.bak")).userVersion(), 1);
    }

    // SQLite's own check runs before anything is written: a damaged file is neither upgraded nor
    // used, and the failure says what is wrong.
    void damagedFileIsNeverWritten_data()
    {
        QTest::addColumn<int>("version");
        // Two ways into damage: a file that is due for an upgrade, and a current file the program
        // made itself.
        QTest::newRow("older version, upgrade due") << 1;
        QTest::newRow("current version, made by the program") << AppDatabase::schemaVersion;
    }
    void damagedFileIsNeverWritten()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        if (version == 1)
            RawDb(path).exec(versionOneSchema);
        else
            awaitTask(AppDatabase::open(path)).reset();
        {
            RawDb raw(path);
            addManyStats(raw);
        }
        damagePastTheFirstPage(path);
        const QByteArray before = fileHash(path);

        // A damaged file must be reported as such, and expectUntouched also rules out an upgrade
        // copy beside it.
        const QString message = failureOf(AppDatabase::open(path));
        QVERIFY2(message.contains(QStringLiteral("is damaged")), qPrintable(message));
        expectUntouched(message, path, before);
    }

    // A file some other program made under the name: tables of its own and no version of ours, or a
    // version number without the tables the record stores need.
    void filesOfOthersAreNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no version") << QByteArray("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                                                  "INSERT INTO notes (body) VALUES ('mine');")
                                    << QStringLiteral("belongs to another program");
        // A version number higher than the current one does not make a file ours when the tables
        // are missing; the message lists the missing tables in this order.
        QTest::newRow("newer version, none of our tables")
            << QByteArray("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);")
                   .append(versionPragma(AppDatabase::schemaVersion + 1))
            << QStringLiteral(
                   "lacks what this version of Lanorix needs: devices, network_stats, scan_history, "
                   "watched_gateways");
        // A file claiming the current version but built without scan_history and device_names is
        // refused, and the two are named.
        QTest::newRow("current version, tables short")
            << QByteArray(versionTwoSchema)
                   .append(latencyColumnsSql())
                   .append(presenceSchema)
                   .append(versionPragma(AppDatabase::schemaVersion))
            << QStringLiteral("lacks what this version of Lanorix needs: scan_history, device_names");
    }
    void filesOfOthersAreNeverWritten()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        // The temporary RawDb runs the schema and closes the file at the end of the statement,
        // before the hash is taken.
        RawDb(path).exec(schema.constData());
        const QByteArray before = fileHash(path);

        const QString message = failureOf(AppDatabase::open(path));
        QVERIFY2(message.contains(expected), qPrintable(message));
        expectUntouched(message, path, before);
    }

    // A full disk (a small tmpfs, root only): the failure names the cause, and an upgrade that has no
    // room for its copy does not start.
    void fullDiskIsReported_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new file") << false << QStringLiteral("could not be opened for writing");
        QTest::newRow("upgrade without room for the copy")
            << true << QStringLiteral("could not first be copied");
    }
    void fullDiskIsReported()
    {
        QFETCH(bool, existing);
        QFETCH(QString, expected);
        // A 512 KiB disk; without the rights to mount it the case is skipped with the reason
        // SmallDisk gives.
        SmallDisk disk(512 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(SmallDisk::unavailableReason()));
        const QString path = disk.filePath(QStringLiteral("lanorix.db"));
        // An existing version-1 file with 2000 rows is due for an upgrade, which first needs room
        // for its copy.
        if (existing) {
            RawDb raw(path);
            raw.exec(versionOneSchema);
            addManyStats(raw);
        }
        // Filling the disk after the file is in place leaves no room for the new file, the copy or
        // any write.
        QVERIFY(disk.fill());
        const QByteArray before = fileHash(path);

        const QString message = failureOf(AppDatabase::open(path));
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("database or disk is full")), qPrintable(message));
        QVERIFY2(message.contains(path), qPrintable(message));
        // An existing file as it was; a new one at most created empty, which the next start fills.
        if (existing)
            QCOMPARE(fileHash(path), before);
        else
            QCOMPARE(QFileInfo(path).size(), 0);
        // No partial upgrade copy may be left behind on the full disk.
        QVERIFY(!QFile::exists(path + QStringLiteral(".v1.bak")));
    }

    // The file claims version 1 but already has the ping column, so adding it again makes the
    // upgrade fail part-way; the message names the failing step and the copy made before it, and
    // the file keeps its original bytes.
    void failedUpgradeLeavesTheFileAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        {
            // Claims version 1 but already has the column the upgrade adds: the upgrade fails part-way.
            RawDb raw(path);
            raw.exec(versionTwoSchema);
            raw.exec("PRAGMA user_version = 1;");
        }
        const QByteArray before = fileHash(path);
        const QString message = failureOf(AppDatabase::open(path));
        QVERIFY2(
            message.contains(QStringLiteral("could not be upgraded from version 1: duplicate column name")),
            qPrintable(message));
        QVERIFY2(message.contains(path + QStringLiteral(".v1.bak")), qPrintable(message));
        QCOMPARE(fileHash(path), before);
    }

    void unusableFileFailsAndIsNeverTouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Plain text repeated 200 times, one repeated byte for 8192 bytes, and a header-like
        // prefix followed by 0xff up to exactly 4096 bytes: none may be taken for a database.
        QTest::newRow("text") << QByteArray("These are my notes, not a database.\n").repeated(200);
        QTest::newRow("binary") << QByteArray(8192, '\x5a');
        QTest::newRow("damaged header") << QByteArray("SQLite format 3").append(QByteArray(4081, '\xff'));
    }

    void unusableFileFailsAndIsNeverTouched()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lanorix.db"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        const QString message = failureOf(AppDatabase::open(path));
        QVERIFY2(message.contains(QStringLiteral("file is not a database")), qPrintable(message));
        // The expected hash is that of the bytes just written, so the comparison needs no second
        // read before the open.
        expectUntouched(message, path, QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    }

    void fileThatCannotBeOpenedFails()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so the file cannot be created.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("missing/lanorix.db")))));
        // A folder standing at the file's path cannot be opened as a database either.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("lanorix.db")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db")))));
    }

    // Statements asked for without waiting run one after another in the order they were asked for.
    void statementsRunInOrderOnOneThread()
    {
        QTemporaryDir dir;
        auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
        // All 200 inserts are asked for before the first result is awaited.
        std::vector<QCoro::Task<QueryResult>> inserts;
        for (int i = 0; i < 200; ++i)
            inserts.push_back(
                db->execute(QStringLiteral("INSERT INTO scan_history (date, ips) VALUES (?, ?)"),
                            {QString::number(i), QString()}));
        // The table is new, so ids start at 1: the i-th insert asked for must get id i + 1, which
        // holds only if the inserts ran in the order they were asked for.
        for (size_t i = 0; i < inserts.size(); ++i)
            QCOMPARE(awaitTask(std::move(inserts[i])).lastInsertId, qint64(i + 1));
        const QueryResult count =
            awaitTask(db->execute(QStringLiteral("SELECT COUNT(*) AS n FROM scan_history")));
        QCOMPARE(count.rows.first().value(QStringLiteral("n")).toInt(), 200);
    }

    void statementErrorReachesTheCaller()
    {
        QTemporaryDir dir;
        auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
        // The error of a statement reaches the caller as a DatabaseError instead of being lost on
        // the database thread.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 awaitTask(db->execute(QStringLiteral("SELECT * FROM nowhere"))));
        // The thread carries on after a failed statement.
        QCOMPARE(awaitTask(db->execute(QStringLiteral("SELECT 1 AS one"))).rows.size(), 1);
    }

    // The process-wide database: a failed start-up leaves nothing open, so a retry opens the file; once
    // open, every later call yields the same handle without going back to the file.
    void instanceOpensOnceInTheDocumentsFolder()
    {
        QTemporaryDir home;
        // With HOME pointing at a temporary folder and no XDG_CONFIG_HOME, the default path is
        // resolved under that folder instead of the user's own.
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        const QString path = AppDatabase::defaultPath();
        QVERIFY(path.startsWith(home.path()));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("lanorix.db"));
        {
            QFile garbage(path);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write("not a database");
        }
        // The first start-up fails on a file that is not a database; once that file is removed,
        // the next call must open afresh, which shows the failure was not kept as the instance.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(AppDatabase::instance()));
        QVERIFY(QFile::remove(path));

        const auto first = awaitTask(AppDatabase::instance());
        QVERIFY(first);
        QCOMPARE(first->path(), path);
        // With the file moved away, a second call returns the same object and does not create a
        // new file at the old path.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        const auto second = awaitTask(AppDatabase::instance());
        QCOMPARE(second.get(), first.get());
        QVERIFY(!QFile::exists(path));
    }
};

int main(int argc, char **argv)
{
    // Before the database thread exists (see SmallDisk); without root the full-disk test skips.
    SmallDisk::enterPrivateMounts();
    // The application object exists before the test object, as Qt needs for its event loop; qExec
    // returns nonzero when any test fails.
    QCoreApplication app(argc, argv);
    TestAppDatabase test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_database.moc"
