#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/history/scan_table_model.h"
#include "core/history/speed_test_table_model.h"
#include "sample_latency.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// "2026-01-01T00:00:00.000" plus `minutes`: later rows are newer.
QString dateAt(int minutes)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    return start.addSecs(qint64(minutes) * 60).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Scans whose page reads can be made to fail.
class FlakyScans : public ScanHistoryDao
{
public:
    using ScanHistoryDao::ScanHistoryDao;
    bool fail = false;
    QCoro::Task<QList<ScanHistory>> page(std::optional<HistoryKey> after, int limit) override
    {
        if (fail)
            throw std::runtime_error("disk I/O error");
        co_return co_await ScanHistoryDao::page(std::move(after), limit);
    }
};

struct Fixture
{
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db =
        awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    std::shared_ptr<FlakyScans> scanDao = std::make_shared<FlakyScans>(db);
    HistoryStore store{std::make_shared<NetworkStatsDao>(db), scanDao, db};

    // `count` scans one minute apart, id 1 the oldest; scan i found i % 5 + 1 addresses.
    void addScans(int count, int firstMinute = 0)
    {
        const QString sql = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
            "INSERT INTO scan_history (date, ips) SELECT strftime('%Y-%m-%dT%H:%M:%S.000', '2026-01-01', "
            "'+' || (i + ?) || ' minutes'), substr('10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4,10.0.0.5', 1, "
            "9 * (i % 5 + 1) - 1) FROM n");
        awaitTask(db->execute(sql, {count, firstMinute}));
    }

    NetworkStat speedTest(int minute, double download)
    {
        NetworkStat stat;
        stat.date = stat.createdAt = dateAt(minute);
        stat.downloadSpeed = download;
        stat.uploadSpeed = download / 4;
        stat.ping = 12.4;
        stat.availabilityPercent = 100;
        return stat;
    }
};

// The sample figures (grade D); `uploadFailed`: every upload sample failed, so the upload has no
// figures and the test no grade.
LatencyReport latencyReport(bool uploadFailed)
{
    LatencyReport report = sampleLatencyReport();
    if (uploadFailed)
        report.upload = {20, 20, std::nullopt, std::nullopt};
    return report;
}

template <typename Model> void waitForPage(Model &model)
{
    QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 10000);
}

QList<qint64> idsOf(const HistoryTableModel &model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.index(row, 0).data(HistoryTableModel::IdRole).toLongLong();
    return ids;
}

// Every id from `newest` down to `oldest`.
QList<qint64> idsDown(qint64 newest, qint64 oldest)
{
    QList<qint64> ids;
    for (qint64 id = newest; id >= oldest; --id)
        ids << id;
    return ids;
}

} // namespace

class TestHistoryTableModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<Fixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The rows come a page at a time as the view asks, each page one insertion, until the store has
    // no more; no row is read twice or skipped, dates shared by several rows included.
    void pagesComeAsTheViewAsks()
    {
        const int total = 2 * HistoryTableModel::pageSize + 50;
        m_fixture->addScans(total);
        // Three more dated as scan 251, whose date group then straddles the first page's end in the
        // newest-first order (rows 199 to 202).
        for (int i = 0; i < 3; ++i)
            awaitTask(
                m_fixture->store.addScan(ScanHistory{std::nullopt, dateAt(250), QStringLiteral("10.0.0.9")}));
        ScanTableModel model(&m_fixture->store);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        waitForPage(model);
        QCOMPARE(model.rowCount(), HistoryTableModel::pageSize);
        QVERIFY(model.hasLoaded());

        while (model.canFetchMore()) {
            model.fetchMore();
            QVERIFY(!model.canFetchMore());                                             // one read at a time
            QCOMPARE(inserted.count() * HistoryTableModel::pageSize, model.rowCount()); // not within the call
            waitForPage(model);
        }
        QVERIFY(model.atEnd());
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(model.rowCount(), total + 3);
        // By date, newest first; among equal dates the later row first.
        QList<qint64> expected = idsDown(total, 252);
        expected << total + 3 << total + 2 << total + 1 << 251;
        expected << idsDown(250, 1);
        QCOMPARE(idsOf(model), expected);
    }

    // The model tester fetches every page itself and checks each insertion as it comes.
    void pagingUnderTheModelTester()
    {
        m_fixture->addScans(2 * HistoryTableModel::pageSize + 50);
        ScanTableModel model(&m_fixture->store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QTRY_VERIFY(model.atEnd());
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(idsOf(model), idsDown(2 * HistoryTableModel::pageSize + 50, 1));
    }

    void cellsGiveTextAndRawValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("raw");
        QTest::newRow("date") << int(SpeedTestTableModel::Date) << QStringLiteral("01/01 02:05")
                              << QVariant(QDateTime(QDate(2026, 1, 1), QTime(2, 5)));
        QTest::newRow("ping, no decimals")
            << int(SpeedTestTableModel::Ping) << QStringLiteral("12") << QVariant(12.4);
        QTest::newRow("download") << int(SpeedTestTableModel::Download) << QStringLiteral("95.50 Mbps")
                                  << QVariant(95.5);
        QTest::newRow("upload") << int(SpeedTestTableModel::Upload) << QStringLiteral("23.88 Mbps")
                                << QVariant(23.875);
    }

    void cellsGiveTextAndRawValue()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QVariant, raw);
        awaitTask(m_fixture->store.addSpeedTest(m_fixture->speedTest(125, 95.5)));
        SpeedTestTableModel model(&m_fixture->store);
        waitForPage(model);
        const QModelIndex cell = model.index(0, column);
        QCOMPARE(cell.data().toString(), text);
        QCOMPARE(cell.data(HistoryTableModel::RawValueRole), raw);
        QCOMPARE(cell.data(HistoryTableModel::IdRole).toLongLong(), 1);
        QVERIFY(!model.headerData(column, Qt::Horizontal).toString().isEmpty());
    }

    // The latency columns of three tests, newest first: one with every figure, one whose upload
    // samples all failed (a dash, no value), one stored before latency was measured (an empty cell, no
    // value). None of them reads as 0.
    void latencyCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QVariantList>("raws");
        const QString dash = QStringLiteral("\u2014");
        const QVariant none;
        QTest::newRow("idle") << int(SpeedTestTableModel::IdleLatency)
                              << QStringList{QStringLiteral("13.8 ms"), QStringLiteral("13.8 ms"), QString()}
                              << QVariantList{13.8, 13.8, none};
        QTest::newRow("jitter") << int(SpeedTestTableModel::Jitter)
                                << QStringList{QStringLiteral("1.4 ms"), QStringLiteral("1.4 ms"), QString()}
                                << QVariantList{1.4, 1.4, none};
        QTest::newRow("downloading, whole ms from 100")
            << int(SpeedTestTableModel::DownloadLatency)
            << QStringList{QStringLiteral("318 ms"), QStringLiteral("318 ms"), QString()}
            << QVariantList{318.4, 318.4, none};
        QTest::newRow("downloading, 9 in 10 below")
            << int(SpeedTestTableModel::DownloadLatencyP90)
            << QStringList{QStringLiteral("472 ms"), QStringLiteral("472 ms"), QString()}
            << QVariantList{472.0, 472.0, none};
        QTest::newRow("uploading") << int(SpeedTestTableModel::UploadLatency)
                                   << QStringList{QStringLiteral("96.2 ms"), dash, QString()}
                                   << QVariantList{96.2, none, none};
        QTest::newRow("uploading, 9 in 10 below")
            << int(SpeedTestTableModel::UploadLatencyP90)
            << QStringList{QStringLiteral("141 ms"), dash, QString()} << QVariantList{140.8, none, none};
        QTest::newRow("grade") << int(SpeedTestTableModel::Grade)
                               << QStringList{QStringLiteral("D"), dash, QString()}
                               << QVariantList{QStringLiteral("D"), none, none};
    }

    void latencyCells()
    {
        QFETCH(int, column);
        QFETCH(QStringList, texts);
        QFETCH(QVariantList, raws);
        awaitTask(m_fixture->store.addSpeedTest(m_fixture->speedTest(1, 50)));
        NetworkStat uploadFailed = m_fixture->speedTest(2, 50);
        uploadFailed.latency = latencyReport(true);
        awaitTask(m_fixture->store.addSpeedTest(uploadFailed));
        NetworkStat measured = m_fixture->speedTest(3, 50);
        measured.latency = latencyReport(false);
        awaitTask(m_fixture->store.addSpeedTest(measured));

        SpeedTestTableModel model(&m_fixture->store);
        waitForPage(model);
        QCOMPARE(model.rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex cell = model.index(row, column);
            QCOMPARE(cell.data().toString(), texts[row]);
            QCOMPARE(cell.data(HistoryTableModel::RawValueRole), raws[row]);
        }
        // A short title, its full name as the tooltip.
        QVERIFY(!model.headerData(column, Qt::Horizontal).toString().isEmpty());
        QVERIFY(!model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }

    void scanCells()
    {
        m_fixture->addScans(3);
        ScanTableModel model(&m_fixture->store);
        waitForPage(model);
        // The newest scan, i = 2: three addresses.
        QCOMPARE(model.index(0, ScanTableModel::Count).data().toString(), QStringLiteral("3"));
        QCOMPARE(model.index(0, ScanTableModel::Count).data(HistoryTableModel::RawValueRole).toInt(), 3);
        QCOMPARE(model.index(0, ScanTableModel::Ips).data().toString(),
                 QStringLiteral("10.0.0.1,10.0.0.2,10.0.0.3"));
        QCOMPARE(model.index(0, ScanTableModel::Ips).data(HistoryTableModel::RawValueRole).toStringList(),
                 (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"),
                              QStringLiteral("10.0.0.3")}));
        QCOMPARE(model.index(0, ScanTableModel::Count).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignRight,
                 Qt::AlignRight);
    }

    // A new scan is one insertion at the top, a deletion one removal at its row, however far down the
    // rows read so far reach; the model is never reset for either.
    void followsTheStoreRowByRow()
    {
        m_fixture->addScans(HistoryTableModel::pageSize * 2);
        ScanTableModel model(&m_fixture->store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(model.atEnd()); // the tester reads every page
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        const ScanHistory added = awaitTask(
            m_fixture->store.addScan(ScanHistory{std::nullopt, dateAt(100000), QStringLiteral("10.0.0.8")}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 0);
        QCOMPARE(model.index(0, 0).data(HistoryTableModel::IdRole).toLongLong(), *added.id);

        // Far down: the 351st row.
        const qint64 deep = model.index(350, 0).data(HistoryTableModel::IdRole).toLongLong();
        const qint64 below = model.index(351, 0).data(HistoryTableModel::IdRole).toLongLong();
        awaitTask(m_fixture->store.removeScan(deep));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 350);
        QCOMPARE(removed.first().at(2).toInt(), 350);
        QCOMPARE(model.index(350, 0).data(HistoryTableModel::IdRole).toLongLong(), below);
        QCOMPARE(model.rowCount(), HistoryTableModel::pageSize * 2);
        QCOMPARE(reset.count(), 0);
    }

    // Records beyond the rows read so far: a deletion there changes nothing now, and a record dated
    // among them arrives with its page, once.
    void recordsBeyondTheWindowComeWithTheirPage()
    {
        m_fixture->addScans(HistoryTableModel::pageSize + 10);
        ScanTableModel model(&m_fixture->store);
        waitForPage(model);
        QSignalSpy changed(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        awaitTask(m_fixture->store.removeScan(1));
        const ScanHistory old = awaitTask(
            m_fixture->store.addScan(ScanHistory{std::nullopt, dateAt(-5), QStringLiteral("10.0.0.8")}));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(removed.count(), 0);
        model.fetchMore();
        waitForPage(model);
        QVERIFY(model.atEnd());
        const QList<qint64> ids = idsOf(model);
        QCOMPARE(ids.size(), HistoryTableModel::pageSize + 10);
        QCOMPARE(ids.last(), *old.id);
        QVERIFY(!ids.contains(1));
    }

    // A deletion asked for while a page is being read: the store answers in the order it was asked,
    // so the row comes with the page and goes with the deletion right after.
    void deletionDuringAPageRead()
    {
        m_fixture->addScans(HistoryTableModel::pageSize + 10);
        ScanTableModel model(&m_fixture->store);
        waitForPage(model);
        model.fetchMore();
        QCoreApplication::processEvents(); // the read is asked for
        QVERIFY(model.isLoading());
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        awaitTask(m_fixture->store.removeScan(5));
        waitForPage(model);
        const QList<qint64> ids = idsOf(model);
        QVERIFY(!ids.contains(5));
        QCOMPARE(ids.size(), HistoryTableModel::pageSize + 9);
        QCOMPARE(removed.count(), 1);
    }

    // The trim takes the oldest rows read so far in one removal; emptying the store resets the model.
    void trimAndClear()
    {
        m_fixture->addScans(30);
        ScanTableModel model(&m_fixture->store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        waitForPage(model);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        const HistoryStore::Trimmed trimmed = awaitTask(m_fixture->store.trimOlderThan(dateAt(10)));
        QCOMPARE(trimmed.scans, 10);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 20);
        QCOMPARE(removed.first().at(2).toInt(), 29);
        QCOMPARE(idsOf(model), idsDown(30, 11));

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        awaitTask(m_fixture->store.clear());
        QCOMPARE(reset.count(), 1);
        waitForPage(model);
        QVERIFY(model.isEmpty());
        awaitTask(m_fixture->store.addScan(ScanHistory{std::nullopt, dateAt(1), QStringLiteral("10.0.0.8")}));
        QCOMPARE(model.rowCount(), 1);
    }

    void failedReadCanBeRetried()
    {
        m_fixture->addScans(3);
        m_fixture->scanDao->fail = true;
        ScanTableModel model(&m_fixture->store);
        QSignalSpy state(&model, &HistoryTableModel::loadStateChanged);
        QTRY_VERIFY(model.loadError().has_value());
        QCOMPARE(*model.loadError(), QStringLiteral("disk I/O error"));
        QVERIFY(!model.hasLoaded());
        QVERIFY(!model.canFetchMore());
        QCOMPARE(model.rowCount(), 0);

        m_fixture->scanDao->fail = false;
        model.retry();
        waitForPage(model);
        QVERIFY(!model.loadError());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(state.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHistoryTableModels)
#include "tst_history_table_models.moc"
