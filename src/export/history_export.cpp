/*
 * Writes one history table from the SQLite database into a CSV, PDF or JSON file:
 * writeHistoryExport reads the rows newest first inside one read transaction and feeds each to the
 * Sink of the chosen format, which writes into a QSaveFile that replaces the target only on
 * commit. Its progress callback is asked at the start, every 256 rows and at the end, and stops
 * the export by returning false. HistoryExport runs that function on a worker thread, forwards
 * throttled progress as progressed(), and hands the result or exception back through a QPromise
 * that run() awaits.
 */
#include "history_export.h"

#include "core/database/daos/history_queries.h"
#include "core/database/database_error.h"
#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"
#include "core/database/sqlite_connection.h"
#include "core/history/history_records.h"
#include "core/utils/date_helper.h"
#include "csv_writer.h"
#include "history_json.h"
#include "pdf_table_writer.h"
#include "save_file.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace {

using Table = HistoryExportRequest::Table;
using Format = HistoryExportRequest::Format;

// Rows between two looks at the clock and the cancel flag.
constexpr int kCheckEvery = 256;

[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

QStringList headersOf(Table table)
{
    if (table == Table::SpeedTests)
        return {QStringLiteral("Data"), QStringLiteral("Ping"), QStringLiteral("Download"),
                QStringLiteral("Upload")};
    return {QStringLiteral("Data e Hora"), QStringLiteral("Lista de IPs")};
}

// As wide as a column's widest cell should be, for the PDF's layout; empty: the column that wraps.
QStringList widestOf(Table table)
{
    // Speed tests get four sized columns; for scans only the date is sized and the IP list takes
    // the rest of the width.
    if (table == Table::SpeedTests)
        return {QStringLiteral("00/00 00:00"), QStringLiteral("0000"), QStringLiteral("00000.00 Mbps"),
                QStringLiteral("00000.00 Mbps")};
    return {QStringLiteral("00/00 00:00"), QString()};
}

// The speeds read Mbps in the PDF; CSV cells keep the " MB" of the files earlier versions wrote.
QStringList cellsOf(const NetworkStat &stat, HistoryRecords::SpeedLabel label)
{
    return {HistoryRecords::dateText(stat.date), HistoryRecords::pingText(stat.ping),
            HistoryRecords::speedText(stat.downloadSpeed, label),
            HistoryRecords::speedText(stat.uploadSpeed, label)};
}

QStringList cellsOf(const ScanHistory &scan)
{
    return {HistoryRecords::dateText(scan.date), scan.ips};
}

// Where the rows go: one subclass per format.
class Sink
{
public:
    explicit Sink(QIODevice *out) : m_out(out) {}
    virtual ~Sink() = default;
    virtual void add(const NetworkStat &stat) = 0;
    virtual void add(const ScanHistory &scan) = 0;
    virtual void finish() {}

protected:
    // A short write fails at once with the device's error text.
    void write(const QByteArray &bytes)
    {
        // QSaveFile remembers a failed write and refuses to commit; stopping early saves the rest.
        if (m_out->write(bytes) != bytes.size())
            fail(m_out->errorString());
    }
    QIODevice *m_out;
};

class CsvSink : public Sink
{
public:
    CsvSink(QIODevice *out, Table table) : Sink(out) { line(headersOf(table), false); }
    void add(const NetworkStat &stat) override
    {
        line(cellsOf(stat, HistoryRecords::SpeedLabel::CsvCompatible), true);
    }
    void add(const ScanHistory &scan) override { line(cellsOf(scan), true); }

private:
    // Lines are separated by CR LF, with none after the last.
    void line(const QStringList &fields, bool afterAnother)
    {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString &field : fields)
            quoted << csvField(field);
        // Each row starts with its CR LF, so the file ends without one, as csvDocument does; the
        // text goes out as Latin-1.
        write((afterAnother ? QStringLiteral("\r\n") : QString()).toLatin1() +
              quoted.join(QLatin1Char(',')).toLatin1());
    }
};

class JsonSink : public Sink
{
public:
    JsonSink(QIODevice *out, Table table) : Sink(out)
    {
        // The object's opening fields are written at construction; records follow as they arrive.
        QByteArray head = "{\"table\":";
        head += HistoryJson::string(table == Table::SpeedTests ? QStringLiteral("network_stats")
                                                               : QStringLiteral("scan_history"));
        head += ",\"exported_at\":";
        head += HistoryJson::string(HistoryJson::zonedTimestamp(DateHelper::timestampNow()));
        head += ",\"records\":[";
        write(head);
    }
    void add(const NetworkStat &stat) override { record(HistoryJson::record(stat)); }
    void add(const ScanHistory &scan) override { record(HistoryJson::record(scan)); }
    // With no records this gives "records":[]}, otherwise the last record's line is closed before
    // the brackets; a line end follows either way.
    void finish() override { write(m_first ? "]}\n" : "\n]}\n"); }

private:
    // One record per line.
    void record(const QByteArray &json)
    {
        // The first record is preceded by a line end only, each later one by a comma and a line
        // end.
        write((m_first ? QByteArray("\n") : QByteArray(",\n")) + json);
        m_first = false;
    }
    bool m_first = true;
};

class PdfSink : public Sink
{
public:
    PdfSink(QIODevice *out, Table table, const QString &title)
        : Sink(out), m_writer(out, title, headersOf(table), widestOf(table))
    {
    }
    void add(const NetworkStat &stat) override
    {
        m_writer.addRow(cellsOf(stat, HistoryRecords::SpeedLabel::Mbps));
    }
    void add(const ScanHistory &scan) override { m_writer.addRow(cellsOf(scan)); }
    void finish() override { m_writer.finish(); }

private:
    PdfTableWriter m_writer;
};

QString extensionOf(Format format)
{
    switch (format) {
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Pdf:
        return QStringLiteral("pdf");
    case Format::Json:
        return QStringLiteral("json");
    }
    return {};
}

std::unique_ptr<Sink> sinkFor(const HistoryExportRequest &request, QIODevice *out)
{
    switch (request.format) {
    case Format::Csv:
        return std::make_unique<CsvSink>(out, request.table);
    case Format::Pdf:
        return std::make_unique<PdfSink>(out, request.table, request.title);
    case Format::Json:
        return std::make_unique<JsonSink>(out, request.table);
    }
    return nullptr;
}

} // namespace

HistoryExportResult writeHistoryExport(const HistoryExportRequest &request,
                                       const std::function<bool(qint64, qint64)> &progress)
{
    // An empty folder means the downloads folder, looked up on this thread when the caller has not
    // already filled it in.
    const QString folder = request.folder.isEmpty() ? downloadsFolder() : request.folder;
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create the folder %1").arg(folder));
    const QString path =
        QDir(folder).absoluteFilePath(request.stem + QLatin1Char('.') + extensionOf(request.format));
    // Everything goes to a temporary file; the target appears or is replaced only when commit()
    // succeeds, so a failed or cancelled export leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));

    HistoryExportResult result;
    try {
        SqliteConnection db(request.databasePath, SqliteConnection::Access::ReadOnly);
        const QString table = request.table == Table::SpeedTests ? QStringLiteral("network_stats")
                                                                 : QStringLiteral("scan_history");
        // The count and the rows of one moment.
        db.execute(QStringLiteral("BEGIN"));
        // The count query's first row, column n; an empty result reads as 0.
        const qint64 total =
            db.execute(HistoryQueries::count(table)).rows.value(0).value(QStringLiteral("n")).toLongLong();
        std::unique_ptr<Sink> sink = sinkFor(request, &file);
        // Asked once before any row, so a cancel made before the start reads no rows; the file is
        // then discarded below.
        bool going = progress(0, total);
        if (going) {
            db.forEachRow(HistoryQueries::newestFirst(table), {}, [&](const QVariantMap &row) {
                if (request.table == Table::SpeedTests)
                    sink->add(NetworkStat::fromMap(row));
                else
                    sink->add(ScanHistory::fromMap(row));
                ++result.rows;
                // For 600 rows progress is asked at 0, 256 and 512, then once more after the loop
                // with 600.
                if (result.rows % kCheckEvery == 0)
                    going = progress(result.rows, total);
                return going;
            });
        }
        db.execute(QStringLiteral("COMMIT"));
        sink->finish();
        // The sink is destroyed before the file is committed or discarded, so nothing writes to
        // the file afterwards.
        sink.reset();
        // The final report has done equal to total; total is raised to the row count when more
        // rows were read than counted.
        if (going)
            going = progress(result.rows, std::max(total, result.rows));
        if (!going) {
            // cancelWriting() makes the following commit() discard the temporary file and return
            // false, which is ignored here.
            file.cancelWriting();
            file.commit();
            result.cancelled = true;
            return result;
        }
    } catch (const DatabaseError &error) {
        // Each handler discards the temporary file and rethrows the failure naming the database
        // path or the file path.
        file.cancelWriting();
        fail(QStringLiteral("cannot read %1: %2")
                 .arg(request.databasePath, QString::fromStdString(error.reason())));
    } catch (const std::runtime_error &error) {
        file.cancelWriting();
        fail(QStringLiteral("cannot write %1: %2").arg(path, QString::fromUtf8(error.what())));
    } catch (const std::invalid_argument &error) {
        // A stored row of the wrong type.
        file.cancelWriting();
        fail(QStringLiteral("cannot read %1: %2").arg(request.databasePath, QString::fromUtf8(error.what())));
    }
    // Only a successful commit puts the file in place; a failure throws with the file's error
    // text.
    if (!file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    result.path = QDir::toNativeSeparators(path);
    return result;
}

HistoryExport::HistoryExport(HistoryExportRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request))
{
    if (m_request.format == Format::Pdf)
        loadReportFonts();
}

HistoryExport::~HistoryExport()
{
    // Cancels and then blocks until the worker returns, so the worker, which uses this object,
    // never outlives it.
    cancel();
    m_work.waitForFinished();
}

void HistoryExport::cancel()
{
    // Only raises the flag; the worker sees it at its next progress call, at most 256 rows later.
    m_cancelled->store(true);
}

QCoro::Task<HistoryExportResult> HistoryExport::run()
{
    const QPointer<HistoryExport> self(this);
    // Looked up here, on the interface thread.
    HistoryExportRequest request = m_request;
    // Only the copy gets the folder, so m_request keeps an empty one and each run looks up the
    // downloads folder again.
    if (request.folder.isEmpty())
        request.folder = downloadsFolder();
    // The promise is shared with the worker; run() awaits its future, which receives either the
    // result or the exception.
    auto promise = std::make_shared<QPromise<HistoryExportResult>>();
    QFuture<HistoryExportResult> outcome = promise->future();
    promise->start();
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    m_work = QtConcurrent::run([this, request, promise, cancelled] {
        QElapsedTimer clock;
        clock.start();
        qint64 shown = -1;
        // Called on this worker; at most one report per 50 ms crosses to the interface thread, and
        // the last one always does. Queued to this object, so none arrives once it is gone.
        auto report = [&](qint64 done, qint64 total) {
            if (cancelled->load())
                return false;
            // The first report and the final one (done equal to total) always go out; in between,
            // one goes out once 50 ms have passed since the last sent.
            if (done == total || shown < 0 || clock.elapsed() - shown >= 50) {
                shown = clock.elapsed();
                QMetaObject::invokeMethod(
                    this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
            }
            return true;
        };
        try {
            promise->addResult(writeHistoryExport(request, report));
        } catch (...) {
            // A failure of any type reaches the awaiting run() as that same exception.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    HistoryExportResult result = co_await outcome;
    co_return result;
}
