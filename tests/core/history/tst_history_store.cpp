/*
 * Tests of HistoryStore against a real database file in a fresh temporary directory, which init
 * and cleanup recreate around each test so that ids start at 1. They cover change signals, a
 * failing delete, keyset paging, the month cutoff, trimming in batches, compaction and concurrent
 * use by two writer processes. main doubles as the writer: started with --writer it runs runWriter
 * instead of the tests, and sharedByTwoProcesses relaunches this binary that way.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <stdexcept>

namespace {

// date and createdAt get the same value. Upload is half of download, and ping and availability are
// fixed, so only download identifies a record.
NetworkStat speedTest(const QString &date, double download)
{
    NetworkStat stat;
    stat.date = stat.createdAt = date;
    stat.downloadSpeed = download;
    stat.uploadSpeed = download / 2;
    stat.ping = 9;
    stat.availabilityPercent = 100;
    return stat;
}

// No id, so the store assigns one. The address string defaults to a single address.
ScanHistory scan(const QString &date, const QString &ips = QStringLiteral("10.0.0.1"))
{
    return ScanHistory{std::nullopt, date, ips};
}

// Reads the count through the alias n. value(0) on an empty result yields an empty map, which
// converts to 0.
qint64 countOf(AppDatabase &db, const char *table)
{
    return awaitTask(db.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table)))
        .rows.value(0)
        .value(QStringLiteral("n"))
        .toLongLong();
}

// Speed tests whose deletions fail, as a full disk makes them.
class FailingStats : public NetworkStatsDao
{
public:
    using NetworkStatsDao::NetworkStatsDao;
    // The co_return makes this a coroutine, so the error is raised inside the task that awaitTask
    // waits on, just as a failing database delete would be.
    QCoro::Task<void> deleteStat(qint64) override
    {
        throw std::runtime_error("database or disk is full");
        co_return;
    }
};

// One of the two processes of sharedByTwoProcesses: stores `count` scans and speed tests, one at a
// time as the program does, reading the newest rows between writes.
int runWriter(const QString &path, int count, const QString &tag)
{
    try {
        // Long timeouts, since this process competes with another writer and a reader for the same
        // file.
        auto db = awaitTask(AppDatabase::open(path), 60000);
        HistoryStore store(db);
        for (int i = 0; i < count; ++i) {
            // Seconds cycle through i % 60 with zero padding: i = 65 gives "10:00:05.000". Later
            // writes therefore repeat dates.
            const QString date =
                QStringLiteral("2026-02-01T10:00:%1.000").arg(i % 60, 2, 10, QLatin1Char('0'));
            // The tag is stored as the address string, so the parent can count each writer's scans
            // by ips.
            awaitTask(store.addScan(scan(date, tag)), 60000);
            awaitTask(store.addSpeedTest(speedTest(date, i)), 60000);
            awaitTask(store.latestScans(5), 60000);
        }
    } catch (const std::exception &error) {
        // Any failure is reported on stderr and turns into exit code 1, which the parent checks.
        std::fprintf(stderr, "writer %s: %s\n", qPrintable(tag), error.what());
        return 1;
    }
    return 0;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<HistoryStore> m_store;

    // Every test's database lives at the same name inside its own temporary directory.
    QString path() const { return m_dir->filePath(QStringLiteral("lanorix.db")); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = awaitTask(AppDatabase::open(path()));
        m_store = std::make_unique<HistoryStore>(m_db);
    }
    // Releases in reverse order of creation: store, then database, then directory.
    void cleanup()
    {
        m_store.reset();
        m_db.reset();
        m_dir.reset();
    }

    // Each write is announced once, with the record as stored; the newest come first.
    void writesAreAnnouncedWithTheirRecords()
    {
        QSignalSpy speedAdded(m_store.get(), &HistoryStore::speedTestAdded);
        QSignalSpy scanAdded(m_store.get(), &HistoryStore::scanAdded);
        QSignalSpy speedRemoved(m_store.get(), &HistoryStore::speedTestRemoved);
        QSignalSpy scanRemoved(m_store.get(), &HistoryStore::scanRemoved);
        QSignalSpy cleared(m_store.get(), &HistoryStore::cleared);

        const NetworkStat older =
            awaitTask(m_store->addSpeedTest(speedTest(QStringLiteral("2026-01-01T10:00:00.000"), 80)));
        NetworkStat given = speedTest(QStringLiteral("2026-01-02T10:00:00.000"), 95.5);
        // The given id is ignored. The record is stored as id 2, after the first one.
        given.id = 77; // not the store's to take
        const NetworkStat newer = awaitTask(m_store->addSpeedTest(given));
        QCOMPARE(*older.id, 1);
        QCOMPARE(*newer.id, 2);
        QCOMPARE(speedAdded.count(), 2);
        // The signal carries the record as stored, including the id the store assigned.
        QCOMPARE(speedAdded.last().first().value<NetworkStat>().downloadSpeed, 95.5);
        QCOMPARE(*speedAdded.last().first().value<NetworkStat>().id, 2);

        const ScanHistory stored =
            awaitTask(m_store->addScan(scan(QStringLiteral("2026-01-03T10:00:00.000"))));
        QCOMPARE(scanAdded.count(), 1);
        QCOMPARE(scanAdded.first().first().value<ScanHistory>().id, stored.id);

        const QList<NetworkStat> latest = awaitTask(m_store->latestSpeedTests(30));
        QCOMPARE(latest.size(), 2);
        // Newest first: the 2 January record leads.
        QCOMPARE(latest.first().id, newer.id);
        QCOMPARE(awaitTask(m_store->latestSpeedTests(1)).size(), 1);
        QCOMPARE(awaitTask(m_store->speedTestCount()), 2);
        QCOMPARE(awaitTask(m_store->scanCount()), 1);

        awaitTask(m_store->removeSpeedTest(*older.id));
        awaitTask(m_store->removeScan(*stored.id));
        QCOMPARE(speedRemoved.count(), 1);
        // Removal signals carry the removed id, not a record.
        QCOMPARE(speedRemoved.first().first().toLongLong(), *older.id);
        QCOMPARE(scanRemoved.first().first().toLongLong(), *stored.id);

        awaitTask(m_store->clear());
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(countOf(*m_db, "network_stats"), 0);
    }

    void failedWriteIsNotAnnounced()
    {
        // Built from separate DAOs, so the failing speed-test DAO can be put in while scans use
        // the real one.
        HistoryStore store(std::make_shared<FailingStats>(m_db), std::make_shared<ScanHistoryDao>(m_db),
                           m_db);
        QSignalSpy removed(&store, &HistoryStore::speedTestRemoved);
        // The exception must reach the caller, and speedTestRemoved must not be emitted for the
        // failed delete.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(store.removeSpeedTest(1)));
        QCOMPARE(removed.count(), 0);
    }

    // Keyset pages continue exactly after their last record, also among records of the same date.
    void pagesContinueAfterTheirLastRecord()
    {
        // Ids 2 to 4 share one date, so a key of date alone could skip or repeat records at a page
        // boundary.
        for (const char *date :
             {"2026-01-01T10:00:00.000", "2026-01-02T10:00:00.000", "2026-01-02T10:00:00.000",
              "2026-01-02T10:00:00.000", "2026-01-03T10:00:00.000"})
            awaitTask(m_store->addScan(scan(QLatin1String(date))));
        QList<qint64> seen;
        std::optional<HistoryKey> after;
        for (;;) {
            const QList<ScanHistory> page = awaitTask(m_store->scanPage(after, 2));
            for (const ScanHistory &record : page)
                seen << *record.id;
            if (page.size() < 2)
                break;
            // The next page starts after the (date, id) of the last record. A page shorter than 2
            // ends the loop: with 5 records, the pages hold 2, 2 and 1.
            after = HistoryKey{page.last().date, *page.last().id};
        }
        // Newest date first, and within the shared date the higher id first.
        QCOMPARE(seen, (QList<qint64>{5, 4, 3, 2, 1}));
    }

    // Months back from a fixed moment; a record dated exactly at the limit stays.
    void cutoffIsCalendarMonthsBack_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("cutoff");
        // From 31 March, one month back is 28 February because February has no 31st. The time of
        // day stays 09:30, and the text has milliseconds.
        QTest::newRow("1") << 1 << QStringLiteral("2026-02-28T09:30:00.000");
        QTest::newRow("3") << 3 << QStringLiteral("2025-12-31T09:30:00.000");
        QTest::newRow("6") << 6 << QStringLiteral("2025-09-30T09:30:00.000");
        QTest::newRow("12") << 12 << QStringLiteral("2025-03-31T09:30:00.000");
    }
    void cutoffIsCalendarMonthsBack()
    {
        QFETCH(int, months);
        QFETCH(QString, cutoff);
        QCOMPARE(HistoryStore::cutoff(QDateTime(QDate(2026, 3, 31), QTime(9, 30)), months), cutoff);
    }

    // Exactly the records dated before the limit go, over several batches, oldest first; the signals
    // come once per table, after it is done.
    void trimDeletesExactlyTheOlderRecords()
    {
        const QString cutoff = QStringLiteral("2026-01-15T10:00:00.000");
        // Two full batches plus 7 more, so trimming needs at least three passes and the last one
        // is partial.
        const int old = 2 * HistoryStore::trimBatch + 7;
        // A recursive CTE inserts `old` rows tagged 'old', dated 1 to `old` seconds before the
        // cutoff. i = 0 gives 09:59:59.
        awaitTask(m_db->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                           "INSERT INTO scan_history (date, ips) SELECT strftime('%Y-%m-%dT%H:%M:%S.000', "
                           "'2026-01-15 10:00:00', '-' || (i + 1) || ' seconds'), 'old' FROM n"),
            {old}));
        // Dated exactly at the cutoff, a microsecond after it, and later still. All three must
        // survive.
        for (const char *date :
             {"2026-01-15T10:00:00.000", "2026-01-15T10:00:00.000001", "2026-02-01T00:00:00.000"})
            awaitTask(m_store->addScan(scan(QLatin1String(date), QStringLiteral("kept"))));
        // A microsecond before the cutoff and well before it. Both must go, giving speedTests ==
        // 2.
        for (const char *date : {"2026-01-15T09:59:59.999999", "2025-12-01T00:00:00.000"})
            awaitTask(m_store->addSpeedTest(speedTest(QLatin1String(date), 1)));
        // Dated exactly at the cutoff, so it stays. Its download of 2 identifies it afterwards.
        awaitTask(m_store->addSpeedTest(speedTest(cutoff, 2)));
        QSignalSpy scansTrimmed(m_store.get(), &HistoryStore::scansTrimmed);
        QSignalSpy speedTrimmed(m_store.get(), &HistoryStore::speedTestsTrimmed);

        const HistoryStore::Trimmed trimmed = awaitTask(m_store->trimOlderThan(cutoff));
        QCOMPARE(trimmed.scans, old);
        QCOMPARE(trimmed.speedTests, 2);
        QCOMPARE(scansTrimmed.count(), 1);
        // The trim signal carries the cutoff it used.
        QCOMPARE(scansTrimmed.first().first().toString(), cutoff);
        QCOMPARE(speedTrimmed.count(), 1);
        // Only 'kept' remains as a distinct ips value, so no 'old' row survived.
        QCOMPARE(
            awaitTask(m_db->execute(QStringLiteral("SELECT DISTINCT ips FROM scan_history"))).rows.size(), 1);
        QCOMPARE(countOf(*m_db, "scan_history"), 3);
        QCOMPARE(awaitTask(m_store->latestSpeedTests(5)).constFirst().downloadSpeed, 2.0);
        QCOMPARE(countOf(*m_db, "network_stats"), 1);

        // Nothing more to take: no signal.
        awaitTask(m_store->trimOlderThan(cutoff));
        // A second trim removes nothing and emits no further signal.
        QCOMPARE(scansTrimmed.count(), 1);
    }

    // Compacting gives the room of deleted rows back to the file system, with progress up to the end.
    void compactShrinksTheFile()
    {
        // i runs from 0 to 20000, so 20001 identical rows are inserted to make the file large.
        awaitTask(m_db->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "INSERT INTO scan_history (date, ips) SELECT '2026-01-01T00:00:00.000', "
                           "'10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4' FROM n")));
        // A cutoff after every date deletes all rows, leaving their pages free inside the file.
        awaitTask(m_store->trimOlderThan(QStringLiteral("2027-01-01T00:00:00.000")));
        // The checkpoint empties the WAL into the main file, so `before` measures the file with
        // every page of those rows.
        awaitTask(m_db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        const qint64 before = QFileInfo(path()).size();
        QSignalSpy progress(m_store.get(), &HistoryStore::compactProgress);
        awaitTask(m_store->compact());
        // QTRY keeps waiting for progress signals delivered after the task finishes. The last
        // value must be exactly 1.0.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().first().toDouble() == 1.0);
        // Each progress value must be strictly greater than the one before.
        for (int i = 1; i < progress.count(); ++i)
            QVERIFY(progress.at(i).first().toDouble() > progress.at(i - 1).first().toDouble());
        const qint64 after = QFileInfo(path()).size();
        // The file must drop below a quarter of its size. The message prints both sizes on
        // failure.
        QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 -> %2 bytes").arg(before).arg(after)));
        // Compacting must leave the database in WAL journal mode.
        QCOMPARE(awaitTask(m_db->execute(QStringLiteral("PRAGMA journal_mode")))
                     .rows.value(0)
                     .value(QStringLiteral("journal_mode"))
                     .toString(),
                 QStringLiteral("wal"));
    }

    // Two processes (two windows, a window and the command line) write at once while this one reads:
    // no write fails and none is lost.
    void sharedByTwoProcesses()
    {
        // Each writer stores 150 scans and 150 speed tests.
        constexpr int count = 150;
        QList<QProcess *> writers;
        for (const QString &tag : {QStringLiteral("first"), QStringLiteral("second")}) {
            auto *writer = new QProcess(this);
            // A writer's stderr, where runWriter reports failures, appears in this test's output.
            writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Relaunches this binary with exactly four arguments, which main recognises as writer
            // mode.
            writer->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--writer"), path(), QString::number(count), tag});
            writers << writer;
        }
        for (QProcess *writer : writers)
            QVERIFY(writer->waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // Reading meanwhile, as the history screen does.
        while (writers.first()->state() != QProcess::NotRunning ||
               writers.last()->state() != QProcess::NotRunning) {
            // A 90-second bound, so a stuck writer fails the test instead of hanging it.
            QVERIFY(clock.elapsed() < 90000);
            // Reads between the writers' transactions, as the history screen does.
            awaitTask(m_store->scanPage(std::nullopt, 50));
            awaitTask(m_store->scanCount());
            QTest::qWait(5);
        }
        for (QProcess *writer : writers) {
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
        }
        // 150 from each writer, so no write was lost.
        QCOMPARE(countOf(*m_db, "scan_history"), 2 * count);
        QCOMPARE(countOf(*m_db, "network_stats"), 2 * count);
        // Grouped by ips, which holds each writer's tag, so each writer must account for exactly
        // 150 scans.
        const QueryResult perWriter = awaitTask(m_db->execute(
            QStringLiteral("SELECT ips, COUNT(*) AS n FROM scan_history GROUP BY ips ORDER BY ips")));
        QCOMPARE(perWriter.rows.size(), 2);
        for (const QVariantMap &row : perWriter.rows)
            QCOMPARE(row.value(QStringLiteral("n")).toInt(), count);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Writer mode: exactly "--writer path count tag". The writer's result becomes the process exit
    // code, and no test runs.
    if (argc == 5 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                         QString::fromLocal8Bit(argv[4]));
    // Any other command line runs the tests, with the arguments passed on to QTest.
    TestHistoryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_store.moc"
