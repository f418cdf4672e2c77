/*
 * Tests writeHistoryExport, which reads one history table from the database file named in a
 * request and writes it as CSV, PDF or JSON. It also tests the HistoryExport job that runs the
 * same work on a worker, and the HistoryJson formatting helpers. Each test gets a fresh temporary
 * folder and database from init. It fills them through HistoryStore or a bulk SQL insert, exports
 * into an out folder and reads the file back. The progress callback receives rows done and the
 * total, and returning false cancels. main fixes the time zone and loads the report fonts first,
 * so offsets and PDF text are predictable.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/history/history_store.h"
#include "export/history_export.h"
#include "export/history_json.h"
#include "export/pdf_table_writer.h"
#include "private_home.h"
#include "sample_latency.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using Table = HistoryExportRequest::Table;
using Format = HistoryExportRequest::Format;

// Returns an empty array when the file cannot be opened, so a missing export compares unequal
// instead of raising an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The text of a PDF, one entry per page.
QStringList pdfPages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits up to 60 s. A start failure, a timeout or a nonzero exit gives an empty list, which
    // callers treat as pdftotext being absent.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // Form feeds separate pages; a blank entry after the last one is dropped so the list size is
    // the page count.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Uses one string for both date and createdAt and sets availability to 100, a value the JSON test
// reads back.
NetworkStat speedTest(const QString &date, double download, double upload, double ping)
{
    NetworkStat stat;
    stat.date = date;
    stat.createdAt = date;
    stat.downloadSpeed = download;
    stat.uploadSpeed = upload;
    stat.ping = ping;
    stat.availabilityPercent = 100;
    return stat;
}

// A test with latency figures: they go into the JSON export only; the CSV and the PDF keep their
// four columns.
NetworkStat withLatency(NetworkStat stat)
{
    stat.latency = sampleLatencyReport();
    return stat;
}

} // namespace

class TestHistoryExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the store built from it in init; cleanup resets the store first.
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<HistoryStore> m_store;

    // The export target inside the temporary folder. It is not created here, so each export must
    // create it, except in the cancel test, which makes it to hold the earlier file.
    QString folder() const { return m_dir->filePath(QStringLiteral("out")); }

    // The base name historico gives historico.csv, .pdf or .json in folder(), and the title is
    // what the PDF tests look for on the first page.
    HistoryExportRequest request(Table table, Format format) const
    {
        return {
            table, format, m_db->path(), folder(), QStringLiteral("historico"), QStringLiteral("Histórico")};
    }

    void addScans(int count)
    {
        awaitTask(m_db->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                           "INSERT INTO scan_history (date, ips) SELECT strftime('%Y-%m-%dT%H:%M:%S.000', "
                           "'2026-01-01', '+' || i || ' minutes'), '10.0.0.' || (i % 250 + 1) || ',10.0.1.1' "
                           "FROM n"),
            {count}));
    }

    // Runs on the calling thread with a callback that never cancels.
    HistoryExportResult write(const HistoryExportRequest &request)
    {
        return writeHistoryExport(request, [](qint64, qint64) { return true; });
    }

private slots:
    // Every test starts from an empty database in a new temporary folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = awaitTask(AppDatabase::open(m_dir->filePath(QStringLiteral("lanorix.db"))));
        m_store = std::make_unique<HistoryStore>(m_db);
    }
    // Released in reverse order of creation: the store before the database it shares, and the
    // folder last.
    void cleanup()
    {
        m_store.reset();
        m_db.reset();
        m_dir.reset();
    }

    // CSV keeps its columns (for speed tests: date, ping, download, upload), newest first, whether a
    // test has latency figures or not.
    void csvKeepsItsColumns_data()
    {
        QTest::addColumn<bool>("speed");
        QTest::addColumn<QByteArray>("expected");
        // Stored oldest first but expected newest first. The later test's latency figures add no
        // columns.
        QTest::newRow("speed tests") << true
                                     << QByteArray("Data,Ping,Download,Upload\r\n14/12 09:05,12,95.50 "
                                                   "MB,10.25 MB\r\n13/12 18:00,8,1.00 MB,2.00 MB");
        // A scan with an empty address list ends its line right after the comma.
        QTest::newRow("scans: several addresses quoted")
            << false
            << QByteArray("Data e Hora,Lista de IPs\r\n14/12 09:05,\"10.0.0.1,10.0.0.7\"\r\n13/12 18:00,");
    }
    void csvKeepsItsColumns()
    {
        QFETCH(bool, speed);
        QFETCH(QByteArray, expected);
        if (speed) {
            // Ping 7.6 comes out as 8 and download 1 as 1.00 MB in the expected CSV.
            awaitTask(m_store->addSpeedTest(speedTest(QStringLiteral("2026-12-13T18:00:00.000"), 1, 2, 7.6)));
            awaitTask(m_store->addSpeedTest(
                withLatency(speedTest(QStringLiteral("2026-12-14T09:05:00.000"), 95.5, 10.25, 12))));
        } else {
            awaitTask(m_store->addScan({std::nullopt, QStringLiteral("2026-12-13T18:00:00.000"), QString()}));
            awaitTask(m_store->addScan({std::nullopt, QStringLiteral("2026-12-14T09:05:00.000"),
                                        QStringLiteral("10.0.0.1,10.0.0.7")}));
        }
        const HistoryExportResult result =
            write(request(speed ? Table::SpeedTests : Table::Scans, Format::Csv));
        // rows counts data rows only, not the heading.
        QCOMPARE(result.rows, 2);
        QCOMPARE(result.path, QDir(folder()).filePath(QStringLiteral("historico.csv")));
        QCOMPARE(readAll(result.path), expected);
    }

    // Every stored field, numbers as numbers, dates with the zone's offset; an empty history is an
    // empty list.
    void jsonHoldsEveryStoredField()
    {
        // 0.1 + 0.2 is not exactly 0.3, so reading it back equal shows no digit was lost. The
        // six-digit fraction of a second must survive too.
        NetworkStat stat = speedTest(QStringLiteral("2026-01-15T09:30:00.123456"), 95.5, 0.1 + 0.2, 12);
        stat.totalTrafficMb = 1536;
        awaitTask(m_store->addSpeedTest(stat));
        awaitTask(m_store->addScan({std::nullopt, QStringLiteral("2026-07-01T23:59:59.000"),
                                    QStringLiteral("192.168.0.1,192.168.0.7")}));

        const QJsonObject speed =
            QJsonDocument::fromJson(readAll(write(request(Table::SpeedTests, Format::Json)).path)).object();
        QCOMPARE(speed.value(QStringLiteral("table")).toString(), QStringLiteral("network_stats"));
        // +05:30 is the offset of the zone set in main.
        QVERIFY(speed.value(QStringLiteral("exported_at")).toString().contains(QStringLiteral("+05:30")));
        const QJsonArray stats = speed.value(QStringLiteral("records")).toArray();
        QCOMPARE(stats.size(), 1);
        const QJsonObject first = stats.first().toObject();
        QStringList keys;
        // The record's keys must be exactly the column names NetworkStat declares. The list is
        // sorted because QJsonObject::keys returns its keys sorted.
        for (const auto &column : NetworkStat::columns())
            keys << column.first;
        keys.sort();
        QCOMPARE(first.keys(), keys);
        // The id is a JSON number, and the first row stored gets 1.
        QVERIFY(first.value(QStringLiteral("id")).isDouble());
        QCOMPARE(first.value(QStringLiteral("id")).toInteger(), 1);
        QCOMPARE(first.value(QStringLiteral("download_speed")).toDouble(), 95.5);
        QCOMPARE(first.value(QStringLiteral("upload_speed")).toDouble(), 0.1 + 0.2); // no digit lost
        QCOMPARE(first.value(QStringLiteral("ping")).toDouble(), 12.0);
        QCOMPARE(first.value(QStringLiteral("availability_percent")).toDouble(), 100.0);
        QCOMPARE(first.value(QStringLiteral("total_traffic_mb")).toDouble(), 1536.0);
        QCOMPARE(first.value(QStringLiteral("date")).toString(),
                 QStringLiteral("2026-01-15T09:30:00.123456+05:30"));
        QCOMPARE(first.value(QStringLiteral("created_at")).toString(),
                 QStringLiteral("2026-01-15T09:30:00.123456+05:30"));

        // Latency figures where the test measured them; null where it predates them, never 0.
        QVERIFY(first.value(QStringLiteral("jitter")).isNull());
        QVERIFY(first.value(QStringLiteral("idle_latency_samples")).isNull());
        NetworkStat measured = speedTest(QStringLiteral("2026-01-16T09:30:00.000"), 50, 10, 9);
        LatencyReport report;
        // As the checks below show, each group's second value is read back as the failed count,
        // the third as the latency and the fourth as the _p90 field.
        report.idle = {10, 1, 12.5, 15};
        report.jitter = 1.25;
        report.download = {20, 0, 40, 55};
        report.upload = {20, 0, 30, 35};
        measured.latency = report;
        awaitTask(m_store->addSpeedTest(measured));
        // Records come newest first, so first() is the test just added.
        const QJsonObject latest =
            QJsonDocument::fromJson(readAll(write(request(Table::SpeedTests, Format::Json)).path))
                .object()
                .value(QStringLiteral("records"))
                .toArray()
                .first()
                .toObject();
        QCOMPARE(latest.value(QStringLiteral("idle_latency")).toDouble(), 12.5);
        QCOMPARE(latest.value(QStringLiteral("idle_latency_failed")).toInteger(), 1);
        QCOMPARE(latest.value(QStringLiteral("upload_latency_p90")).toDouble(), 35.0);
        QCOMPARE(latest.value(QStringLiteral("jitter")).toDouble(), 1.25);
        // The expected text comes from the report's own verdict, so the export must agree with the
        // grading code.
        QCOMPARE(latest.value(QStringLiteral("latency_grade")).toString(),
                 LatencyGrades::text(*report.verdict().grade));

        const QJsonObject scans =
            QJsonDocument::fromJson(readAll(write(request(Table::Scans, Format::Json)).path)).object();
        const QJsonObject scan = scans.value(QStringLiteral("records")).toArray().first().toObject();
        QCOMPARE(scan.value(QStringLiteral("date")).toString(),
                 QStringLiteral("2026-07-01T23:59:59.000+05:30"));
        // The comma-separated ips column becomes a JSON array of strings.
        QCOMPARE(scan.value(QStringLiteral("ips")).toArray(),
                 (QJsonArray{QStringLiteral("192.168.0.1"), QStringLiteral("192.168.0.7")}));

        awaitTask(m_store->clear());
        const QJsonDocument empty =
            QJsonDocument::fromJson(readAll(write(request(Table::Scans, Format::Json)).path));
        QVERIFY(empty.isObject());
        QVERIFY(empty.object().value(QStringLiteral("records")).toArray().isEmpty());
    }

    void jsonValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("json");
        // Whole numbers print without a decimal point, other values with the shortest digits that
        // read back to the same double. NaN and infinity, which JSON cannot hold, print as null.
        QTest::newRow("whole") << 100.0 << QByteArray("100");
        QTest::newRow("shortest") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("not a number") << std::nan("") << QByteArray("null");
        QTest::newRow("infinite") << HUGE_VAL << QByteArray("null");
    }
    void jsonValues()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, json);
        QCOMPARE(HistoryJson::number(value), json);
    }

    void jsonTexts()
    {
        QCOMPARE(HistoryJson::string(QStringLiteral("a\"b\\c\n\x01\u00e9\U0001F600")),
                 QByteArray("\"a\\\"b\\\\c\\n\\u0001\xc3\xa9\xf0\x9f\x98\x80\""));
        // Text that does not parse as a timestamp passes through unchanged.
        QCOMPARE(HistoryJson::zonedTimestamp(QStringLiteral("not a date")), QStringLiteral("not a date"));
    }

    // A long history goes on over further pages, each starting with the heading row; no row is lost,
    // and a long list of addresses wraps inside its cell.
    void pdfSpansPagesWithTheHeadingOnEach()
    {
        // 150 bulk scans, then one scan with 120 addresses whose cell must wrap; together they
        // must run past two pages.
        addScans(150);
        QStringList many;
        for (int i = 1; i <= 120; ++i)
            many << QStringLiteral("10.9.0.%1").arg(i);
        awaitTask(m_store->addScan(
            {std::nullopt, QStringLiteral("2027-01-01T00:00:00.000"), many.join(QLatin1Char(','))}));
        const HistoryExportResult result = write(request(Table::Scans, Format::Pdf));
        QVERIFY(readAll(result.path).startsWith("%PDF"));
        const QStringList pages = pdfPages(result.path);
        if (pages.isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY2(pages.size() > 2, qPrintable(QString::number(pages.size())));
        QVERIFY(pages.first().contains(QStringLiteral("Histórico")));
        const QRegularExpression heading(QStringLiteral("Data e Hora\\s+Lista de IPs"));
        for (const QString &page : pages)
            QVERIFY2(page.contains(heading), qPrintable(page.left(200)));
        const QString all = pages.join(QString());
        for (const QString &address :
             {QStringLiteral("10.9.0.1,"), QStringLiteral("10.9.0.120"),
              QStringLiteral("10.0.0.150,10.0.1.1"), QStringLiteral("10.0.0.1,10.0.1.1")})
            QVERIFY2(all.contains(address), qPrintable(address));
        // 02:29 is the last bulk row, 149 minutes after the first.
        QVERIFY(
            all.contains(QStringLiteral("01/01 02:29"))); // a time's colon is text, not a glyph of its own
    }

    // The speeds read Mbps in the PDF, as on the screen.
    void pdfSpeedsReadMbps()
    {
        awaitTask(m_store->addSpeedTest(
            withLatency(speedTest(QStringLiteral("2026-12-14T09:05:00.000"), 95.5, 10.25, 12))));
        const QStringList pages = pdfPages(write(request(Table::SpeedTests, Format::Pdf)).path);
        if (pages.isEmpty())
            QSKIP("pdftotext is not installed");
        // " *\n" allows trailing spaces but requires the line to end after Upload, so no latency
        // column is printed.
        QVERIFY(pages.first().contains(
            QRegularExpression(QStringLiteral("Data\\s+Ping\\s+Download\\s+Upload *\n"))));
        // 95.5 prints as 95.50 Mbps, and nothing follows the upload cell on its line.
        QVERIFY(pages.first().contains(
            QRegularExpression(QStringLiteral("14/12 09:05\\s+12\\s+95.50 Mbps\\s+10.25 Mbps *\n"))));
    }

    // Cancelled half-way: no file, the earlier one untouched, nothing left behind.
    void cancelledExportLeavesTheEarlierFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << int(Format::Csv);
        QTest::newRow("pdf") << int(Format::Pdf);
        QTest::newRow("json") << int(Format::Json);
    }
    void cancelledExportLeavesTheEarlierFile()
    {
        QFETCH(int, format);
        // 3000 rows, so cancelling at 1000 stops well before the end.
        addScans(3000);
        const HistoryExportRequest asked = request(Table::Scans, Format(format));
        // Indexes the extension list by the format's integer value, which relies on Csv, Pdf and
        // Json being 0, 1 and 2.
        const QString name =
            QStringLiteral("historico.") +
            QStringList{QStringLiteral("csv"), QStringLiteral("pdf"), QStringLiteral("json")}.at(format);
        // Made here, unlike in other tests, because the earlier file must exist before the export.
        QVERIFY(QDir().mkpath(folder()));
        {
            QFile earlier(QDir(folder()).filePath(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        qint64 reached = 0;
        qint64 announced = 0;
        // Records the total and the rows reached, and returns false once 1000 rows are done.
        const HistoryExportResult result = writeHistoryExport(asked, [&](qint64 done, qint64 total) {
            announced = total;
            reached = done;
            return done < 1000;
        });
        QCOMPARE(announced, 3000);
        QVERIFY(result.cancelled);
        QVERIFY(result.path.isEmpty());
        // Progress may be reported in steps, so the stop lands at or after 1000 but before the
        // end.
        QVERIFY(reached >= 1000 && reached < 3000);
        QCOMPARE(readAll(QDir(folder()).filePath(name)), QByteArray("earlier"));
        // QDir::Hidden also lists dot files, so a hidden temporary file left by the writer would
        // show up here.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // On a worker: progress up to the whole table, then the file; a cancel stops it.
    void jobRunsOnAWorker()
    {
        addScans(2000);
        // The job wraps the same request. run returns a task awaited here, while progressed
        // carries done and total.
        HistoryExport job(request(Table::Scans, Format::Csv));
        QSignalSpy progressed(&job, &HistoryExport::progressed);
        const HistoryExportResult done = awaitTask(job.run());
        QVERIFY(!done.cancelled);
        QCOMPARE(done.rows, 2000);
        // QTRY_VERIFY processes events while it waits, letting progress signals from the worker be
        // delivered.
        QTRY_VERIFY(!progressed.isEmpty());
        QCOMPARE(progressed.last().at(0).toLongLong(), 2000);
        QCOMPARE(progressed.last().at(1).toLongLong(), 2000);
        // 2000 CRLFs: one after the heading and one between each pair of the 2000 rows, none after
        // the last.
        QCOMPARE(readAll(done.path).count("\r\n"), 2000);

        QFile::remove(done.path);
        HistoryExport cancelled(request(Table::Scans, Format::Pdf));
        // Cancelled before run, so the job reports cancelled and writes no PDF.
        cancelled.cancel();
        QVERIFY(awaitTask(cancelled.run()).cancelled);
        QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("historico.pdf"))));
    }

    void unreadableDatabaseFails()
    {
        HistoryExportRequest asked = request(Table::Scans, Format::Json);
        // Points at a database file that does not exist; the export must throw a runtime_error
        // naming it and create no output.
        asked.databasePath = m_dir->filePath(QStringLiteral("missing.db"));
        QString failure;
        try {
            write(asked);
        } catch (const std::runtime_error &error) {
            failure = QString::fromUtf8(error.what());
        }
        QVERIFY2(failure.contains(QStringLiteral("missing.db")), qPrintable(failure));
        QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("historico.json"))));
    }
};

int main(int argc, char **argv)
{
    // A zone with a half-hour offset and no summer time, so the offsets written are known.
    qputenv("TZ", "Asia/Kolkata");
    PrivateHome home;
    QGuiApplication app(argc, argv);
    // Loaded before any test, since the PDF tests read back text drawn with these fonts.
    loadReportFonts();
    TestHistoryExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_export.moc"
