/*
 * Qt Test suite for the database layer: the device, network-stats and scan-history stores, the map
 * conversions of their records, and the date helpers that produce and format stored timestamps.
 * Each test function gets a fresh database file in its own temporary directory, opened in init and
 * released in cleanup, so no rows carry over between tests. Store calls return tasks that
 * awaitTask waits on; a store's thrown exception reaches the test through that wait, which is what
 * each QVERIFY_THROWS_EXCEPTION relies on. A few checks go around the stores and run SQL directly,
 * either to see the stored columns or to plant rows the stores would not write.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/database/database_error.h"
#include "core/models/device_model.h"
#include "core/utils/date_helper.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

namespace {

// Builds a stat whose fields all follow from the day, so any field read back can be checked
// against statAt again; day 28 gives date "2025-03-28T10:00:00.000", download 28, upload 14.0 and
// ping 38.
NetworkStat statAt(int day)
{
    NetworkStat stat;
    // The day is zero-padded to two digits, so the dates keep one fixed width and sort as text in
    // day order.
    stat.date = QStringLiteral("2025-03-%1T10:00:00.000").arg(day, 2, 10, QLatin1Char('0'));
    stat.downloadSpeed = day;
    stat.uploadSpeed = day / 2.0;
    stat.ping = 10 + day;
    stat.availabilityPercent = 100;
    stat.createdAt = stat.date;
    return stat;
}

QVariantMap device(const QString &ip, const QString &mac)
{
    // Only the address fields vary; the hostname is fixed and the manufacturer is a null string.
    return {{QStringLiteral("ip_address"), ip},
            {QStringLiteral("mac_address"), mac},
            {QStringLiteral("hostname"), QStringLiteral("Dispositivo")},
            {QStringLiteral("manufacturer"), QString()}};
}

QVariantMap deviceRow(AppDatabase &db, qint64 id)
{
    // Reads a device row with plain SQL; value(0) yields an empty map when the id matches no row.
    return awaitTask(db.execute(QStringLiteral("SELECT * FROM devices WHERE id = ?"), {id})).rows.value(0);
}

} // namespace

class TestRecordStores : public QObject
{
    Q_OBJECT

private:
    // Owned by the test and recreated for every test function, so each one starts from an empty
    // database.
    QTemporaryDir *m_dir = nullptr;
    std::shared_ptr<AppDatabase> m_db;

private slots:
    // Qt's test mode points the standard locations at test directories, so anything the code under
    // test resolves through them stays out of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = new QTemporaryDir;
        m_db = awaitTask(AppDatabase::open(m_dir->filePath(QStringLiteral("lanorix.db"))));
    }

    void cleanup()
    {
        // The test drops its reference to the database before deleting the directory that holds
        // the database file.
        m_db.reset();
        delete m_dir;
    }

    void knownAddressUpdatesItsRow()
    {
        DevicesDao dao(m_db);
        const qint64 id =
            awaitTask(dao.insertOrUpdate(device(QStringLiteral("192.168.0.7"), QStringLiteral("aa:aa"))));
        const QVariantMap first = deviceRow(*m_db, id);
        const QString firstSeen = first.value(QStringLiteral("first_seen")).toString();
        QVERIFY(!firstSeen.isEmpty());
        // Both timestamps share one ISO layout, so comparing them as strings compares them as
        // times.
        QVERIFY(first.value(QStringLiteral("last_seen")).toString() >= firstSeen);
        // The first insert must set both timestamps within one second of each other.
        QVERIFY(QDateTime::fromString(firstSeen, Qt::ISODateWithMs)
                    .msecsTo(QDateTime::fromString(first.value(QStringLiteral("last_seen")).toString(),
                                                   Qt::ISODateWithMs)) < 1000);

        const qint64 other =
            awaitTask(dao.insertOrUpdate(device(QStringLiteral("192.168.0.8"), QStringLiteral("bb:bb"))));
        // A different IP address and MAC gives a second row, not an update of the first.
        QVERIFY(other != id);

        // Same IP with a new MAC must return the first id: the row is matched by address and
        // updated in place.
        QCOMPARE(
            awaitTask(dao.insertOrUpdate(device(QStringLiteral("192.168.0.7"), QStringLiteral("cc:cc")))),
            id);
        // Text that is no hardware address identifies nothing: such a device goes by its IP address.
        const QVariantMap updated = deviceRow(*m_db, id);
        QCOMPARE(updated.value(QStringLiteral("mac_address")).toString(), QStringLiteral("cc:cc"));
        // An update keeps first_seen and only moves last_seen forward.
        QCOMPARE(updated.value(QStringLiteral("first_seen")).toString(), firstSeen);
        QVERIFY(updated.value(QStringLiteral("last_seen")).toString() >
                first.value(QStringLiteral("last_seen")).toString());
        const auto count = awaitTask(m_db->execute(QStringLiteral("SELECT COUNT(*) AS n FROM devices")));
        // Three writes but two rows: the third write produced no new row.
        QCOMPARE(count.rows.first().value(QStringLiteral("n")).toInt(), 2);
        // The last scan time is the last_seen just written by the update.
        QCOMPARE(awaitTask(dao.getLastScanTime()), updated.value(QStringLiteral("last_seen")).toString());
        // Every row whole, in the order first stored.
        const QList<QVariantMap> all = awaitTask(dao.getAll());
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0), updated);
        QCOMPARE(all.at(1), deviceRow(*m_db, other));
    }

    // Keys become column names: anything but a known column is refused before it reaches SQL.
    void unknownKeyIsRefused()
    {
        DevicesDao dao(m_db);
        QVariantMap row = device(QStringLiteral("192.168.0.9"), QStringLiteral("dd:dd"));
        row.insert(QStringLiteral("hostname) VALUES ('x'); DROP TABLE devices; --"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(dao.insertOrUpdate(row)));
        // An empty map has no columns to write and is refused as an invalid argument rather than
        // as a database error.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, awaitTask(dao.insertOrUpdate({})));
        ScanHistoryDao scans(m_db);
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 awaitTask(scans.insert({{QStringLiteral("ips; --"), QString()}})));
        // No last scan time afterwards shows that none of the refused writes stored a row.
        QCOMPARE(awaitTask(dao.getLastScanTime()), std::nullopt);
    }

    // One name per hardware address: a second name replaces the first; a name is only ever a value,
    // whatever it holds.
    void ownerNamesAreKeptByHardwareAddress()
    {
        DevicesDao dao(m_db);
        const QString hostile = QStringLiteral("TV'); DROP TABLE devices; --");
        awaitTask(dao.setOwnerName(QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("first")));
        // The hostile text is stored and read back exactly, so it went in as a bound value, not as
        // SQL.
        awaitTask(dao.setOwnerName(QStringLiteral("AA:00:00:00:00:01"), hostile));
        awaitTask(dao.setOwnerName(QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("other")));
        QCOMPARE(awaitTask(dao.ownerNames()),
                 (QMap<QString, QString>{{QStringLiteral("AA:00:00:00:00:01"), hostile},
                                         {QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("other")}}));
        awaitTask(dao.removeOwnerName(QStringLiteral("AA:00:00:00:00:02")));
        QCOMPARE(awaitTask(dao.ownerNames()).keys(), QStringList{QStringLiteral("AA:00:00:00:00:01")});
        // An empty name is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 awaitTask(dao.setOwnerName(QStringLiteral("AA:00:00:00:00:03"), QString())));
        awaitTask(dao.insertOrUpdate(device(QStringLiteral("10.0.0.1"), QStringLiteral("aa"))));
        // Two owner names were set, yet devices holds only the one inserted row, and the table
        // still exists after the hostile name was stored.
        QCOMPARE(awaitTask(m_db->execute(QStringLiteral("SELECT COUNT(*) AS n FROM devices")))
                     .rows.value(0)
                     .value(QStringLiteral("n"))
                     .toInt(),
                 1);
        awaitTask(dao.deleteAll());
    }

    void emptyDevicesHaveNoLastScanTime()
    {
        DevicesDao dao(m_db);
        // With no devices there is no last scan time, both on a new database and after deleteAll.
        QCOMPARE(awaitTask(dao.getLastScanTime()), std::nullopt);
        awaitTask(dao.insertOrUpdate(device(QStringLiteral("10.0.0.1"), QStringLiteral("aa"))));
        awaitTask(dao.deleteAll());
        QCOMPARE(awaitTask(dao.getLastScanTime()), std::nullopt);
    }

    void latestStatsAreNewestFirstAndLimited()
    {
        NetworkStatsDao dao(m_db);
        QList<int> days;
        for (int day = 1; day <= 28; ++day)
            days << day;
        // A fixed seed shuffles the insertion order the same way on every run; because ids no
        // longer follow dates, the order checked below has to come from the dates.
        std::shuffle(days.begin(), days.end(), std::mt19937(7));
        QList<qint64> ids;
        for (int day : days)
            ids << awaitTask(dao.insertStat(statAt(day)));
        // All 28 inserts return distinct ids.
        QCOMPARE(std::set<qint64>(ids.begin(), ids.end()).size(), size_t(28));

        const QList<NetworkStat> all = awaitTask(dao.latestStats());
        QCOMPARE(all.size(), 28);
        // Newest date first: day 28 leads and day 1 ends the list.
        QCOMPARE(all.first().date, statAt(28).date);
        QCOMPARE(all.last().date, statAt(1).date);
        // Day 28 gives ping 10 + 28 = 38 and upload 28 / 2.0 = 14.0.
        QCOMPARE(all.first().ping, 38.0);
        QCOMPARE(all.first().uploadSpeed, 14.0);

        const QList<NetworkStat> newest = awaitTask(dao.latestStats(1));
        QCOMPARE(newest.size(), 1);
        QCOMPARE(newest.first().date, statAt(28).date);

        // The id is read from a row returned by latestStats, so reads are expected to fill it in.
        awaitTask(dao.deleteStat(*newest.first().id));
        // Deleting the newest row leaves day 27 in front.
        QCOMPARE(awaitTask(dao.latestStats(1)).first().date, statAt(27).date);
        awaitTask(dao.deleteAll());
        QVERIFY(awaitTask(dao.latestStats()).isEmpty());
    }

    void defaultLimitIsThirty()
    {
        NetworkStatsDao dao(m_db);
        for (int i = 0; i < 45; ++i) {
            NetworkStat stat = statAt(1);
            // All rows share one day and differ only in the seconds, 00 to 44.
            stat.date = QStringLiteral("2025-03-01T10:00:%1.000").arg(i, 2, 10, QLatin1Char('0'));
            awaitTask(dao.insertStat(stat));
        }
        const QList<NetworkStat> latest = awaitTask(dao.latestStats());
        QCOMPARE(latest.size(), 30);
        // With no limit given, 30 rows come back: seconds 44 down to 15.
        QCOMPARE(latest.first().date, QStringLiteral("2025-03-01T10:00:44.000"));
        QCOMPARE(latest.last().date, QStringLiteral("2025-03-01T10:00:15.000"));
    }

    void storedValuesOfTheWrongTypeFailTheRead()
    {
        NetworkStatsDao dao(m_db);
        // A row written before the ping column existed reads as ping 0.
        awaitTask(m_db->execute(
            QStringLiteral("INSERT INTO network_stats (date, download_speed, upload_speed, ping, "
                           "availability_percent, total_traffic_mb, created_at) "
                           "VALUES ('2025-01-01T00:00:00.000', 50, 20, NULL, 100, 0, 'x')")));
        // A ping stored as NULL reads as 0.0.
        QCOMPARE(awaitTask(dao.latestStats()).first().ping, 0.0);
        QCOMPARE(awaitTask(dao.latestStats()).first().downloadSpeed, 50.0); // stored as an integer

        awaitTask(
            m_db->execute(QStringLiteral("INSERT INTO network_stats (date, download_speed, upload_speed, "
                                         "availability_percent, total_traffic_mb, created_at) "
                                         "VALUES ('2025-01-02T00:00:00.000', 'fast', 20, 100, 0, 'x')")));
        // One bad row makes the whole read throw, even with a valid row also stored.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, awaitTask(dao.latestStats()));
    }

    // Latency figures travel through the file as measured; absent ones (a window in which every
    // sample failed, a test stored before latency was measured) come back absent, never as 0.
    void latencyFiguresAreStoredAsMeasured()
    {
        NetworkStatsDao dao(m_db);
        // Inserted first, so it gets the lower id and sorts last in latestStats.
        awaitTask(dao.insertStat(statAt(1))); // no latency figures

        NetworkStat measured = statAt(2);
        LatencyReport report;
        report.idle = LatencyWindowSummary{10, 1, 11.5, 14.25};
        report.jitter = 1.75;
        report.download = LatencyWindowSummary{74, 0, 412.0, 561.5};
        // The upload window holds no figures for its last two values.
        report.upload = LatencyWindowSummary{3, 3, std::nullopt, std::nullopt};
        measured.latency = report;
        awaitTask(dao.insertStat(measured));

        const QList<NetworkStat> stats = awaitTask(dao.latestStats());
        QCOMPARE(stats.size(), 2);
        // A report with absent figures returns equal to what went in, and a stat stored without
        // latency returns with none.
        QCOMPARE(stats[0].latency, std::optional<LatencyReport>(report));
        QCOMPARE(stats[1].latency, std::optional<LatencyReport>());
        // The grade is kept as text for readers of the file; this test has none (its upload failed).
        const QueryResult grades = awaitTask(m_db->execute(
            QStringLiteral("SELECT latency_grade, upload_latency FROM network_stats ORDER BY id")));
        // Ordered by id: row 0 is the stat without latency and row 1 the report whose upload
        // window has no figures; both keep latency_grade NULL.
        QVERIFY(grades.rows[0].value(QStringLiteral("latency_grade")).isNull());
        QVERIFY(grades.rows[1].value(QStringLiteral("latency_grade")).isNull());
        // An upload window without figures leaves upload_latency NULL, not 0.
        QVERIFY(grades.rows[1].value(QStringLiteral("upload_latency")).isNull());

        // With figures in the upload window as well, a grade is written.
        report.upload = LatencyWindowSummary{70, 2, 95.0, 130.0};
        measured.latency = report;
        awaitTask(dao.insertStat(measured));
        const QueryResult graded = awaitTask(m_db->execute(
            QStringLiteral("SELECT latency_grade FROM network_stats ORDER BY id DESC LIMIT 1")));
        // For these figures the stored grade is "F".
        QCOMPARE(graded.rows[0].value(QStringLiteral("latency_grade")).toString(), QStringLiteral("F"));
    }

    void scansAreNewestFirst()
    {
        ScanHistoryDao dao(m_db);
        QList<qint64> ids;
        // The minutes run from 00 to 34, so each later scan has a later date and a higher id.
        for (int i = 0; i < 35; ++i) {
            const QVariantMap row = {
                {QStringLiteral("date"),
                 QStringLiteral("2025-03-07T14:%1:00.000").arg(i, 2, 10, QLatin1Char('0'))},
                {QStringLiteral("ips"), QStringLiteral("192.168.0.1,192.168.0.%1").arg(i + 2)}};
            ids << awaitTask(dao.insert(row));
        }
        const QList<ScanHistory> all = awaitTask(dao.getAll());
        QCOMPARE(all.size(), 35);
        QCOMPARE(all.first().id, ids.last());
        QCOMPARE(all.first().ips, QStringLiteral("192.168.0.1,192.168.0.36"));
        QCOMPARE(all.first().deviceCount(), 2);
        const QList<ScanHistory> latest = awaitTask(dao.latestScans());
        QCOMPARE(latest.size(), 30);
        // latestScans returns the newest 30 of the 35, i = 34 down to 5, so the oldest one
        // returned is ids.at(5).
        QCOMPARE(latest.last().id, ids.at(5));

        awaitTask(dao.deleteScan(ids.last()));
        // With the newest scan deleted, the one inserted before it comes first.
        QCOMPARE(awaitTask(dao.getAll()).first().id, ids.at(33));
        awaitTask(dao.deleteAll());
        QVERIFY(awaitTask(dao.getAll()).isEmpty());
    }

    void recordsConvertToAndFromMaps()
    {
        NetworkStat stat = statAt(3);
        QVariantMap map = stat.toMap();
        // A stat without an id still maps to 8 keys, the id key holding a null value.
        QCOMPARE(map.size(), 8);
        QVERIFY(map.contains(QStringLiteral("id")) && map.value(QStringLiteral("id")).isNull());
        stat.id = 9;
        const NetworkStat back = NetworkStat::fromMap(stat.toMap());
        QCOMPARE(back.id, std::optional<qint64>(9));
        QCOMPARE(back.downloadSpeed, 3.0);
        QCOMPARE(back.createdAt, stat.createdAt);

        map.remove(QStringLiteral("ping"));
        // A missing ping key reads as 0.0, just as a NULL column does.
        QCOMPARE(NetworkStat::fromMap(map).ping, 0.0);
        map.insert(QStringLiteral("date"), 20250307);
        // A date of the wrong type is refused, not converted.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NetworkStat::fromMap(map));

        const ScanHistory scan = ScanHistory::fromMap({{QStringLiteral("id"), qint64(4)},
                                                       {QStringLiteral("date"), QStringLiteral("d")},
                                                       {QStringLiteral("ips"), QString()}});
        QCOMPARE(scan.toMap().value(QStringLiteral("id")).toLongLong(), 4);
        // A map holding only a date is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ScanHistory::fromMap({{QStringLiteral("date"), QStringLiteral("d")}}));

        const DeviceModel model =
            DeviceModel::fromMap({{QStringLiteral("ip"), QStringLiteral("192.168.0.1")},
                                  {QStringLiteral("mac"), QStringLiteral("aa")},
                                  {QStringLiteral("name"), QStringLiteral("Roteador")}});
        QCOMPARE(model.name, QStringLiteral("Roteador"));
        // A device map without a name is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 DeviceModel::fromMap({{QStringLiteral("ip"), QStringLiteral("192.168.0.1")},
                                                       {QStringLiteral("mac"), QStringLiteral("aa")}}));
    }

    void deviceCount_data()
    {
        QTest::addColumn<QString>("ips");
        QTest::addColumn<int>("count");
        // An empty list counts as zero devices, not as one empty entry.
        QTest::newRow("none") << QString() << 0;
        QTest::newRow("one") << QStringLiteral("192.168.0.1") << 1;
        QTest::newRow("two") << QStringLiteral("192.168.0.1,192.168.0.7") << 2;
    }

    void deviceCount()
    {
        QFETCH(QString, ips);
        QFETCH(int, count);
        // The count follows from the comma-separated ips alone; id and date play no part.
        QCOMPARE((ScanHistory{std::nullopt, QStringLiteral("d"), ips}.deviceCount()), count);
    }

    void formatDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The output is day/month hours:minutes, so seconds and any fraction are dropped; six
        // fraction digits, three, or none are all accepted.
        QTest::newRow("microseconds")
            << QStringLiteral("2025-03-07T14:05:09.123456") << QStringLiteral("07/03 14:05");
        QTest::newRow("milliseconds")
            << QStringLiteral("2025-12-31T23:59:59.999") << QStringLiteral("31/12 23:59");
        QTest::newRow("seconds") << QStringLiteral("2025-01-02T03:04:05") << QStringLiteral("02/01 03:04");
    }

    void formatDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(DateHelper::formatDate(stored), shown);
    }

    void formatDateRefusesOtherText()
    {
        // Text that is not a timestamp is refused, the empty string included.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DateHelper::formatDate(QStringLiteral("yesterday")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DateHelper::formatDate(QString()));
    }

    void timestampsSortByTime()
    {
        const QDateTime local(QDate(2025, 3, 7), QTime(14, 5, 9, 123));
        // The second argument adds three zero-padded digits after the milliseconds (7 gives
        // "123007"); 0 adds none and leaves millisecond precision.
        QCOMPARE(DateHelper::toTimestamp(local, 456), QStringLiteral("2025-03-07T14:05:09.123456"));
        QCOMPARE(DateHelper::toTimestamp(local, 0), QStringLiteral("2025-03-07T14:05:09.123"));
        QCOMPARE(DateHelper::toTimestamp(local, 7), QStringLiteral("2025-03-07T14:05:09.123007"));
        const QString now = DateHelper::timestampNow();
        // timestampNow must produce exactly one of those two layouts: three fraction digits or
        // six.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$"))
                     .match(now)
                     .hasMatch(),
                 qPrintable(now));
        // The timestamp parses as local time within five seconds of the clock.
        QVERIFY(qAbs(QDateTime::fromString(now, Qt::ISODateWithMs).msecsTo(QDateTime::currentDateTime())) <
                5000);
        // A later call never yields a smaller string, so stored timestamps sort by time as text.
        QVERIFY(DateHelper::timestampNow() >= now);
    }
};

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordStores)
#include "tst_record_stores.moc"
