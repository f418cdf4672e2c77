#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One stored table to write into a file.
struct HistoryExportRequest
{
    enum class Table { SpeedTests, Scans };
    enum class Format { Csv, Pdf, Json };

    Table table = Table::SpeedTests;
    Format format = Format::Csv;
    // The history file, read through a connection of the export's own.
    QString databasePath;
    // Where the file goes; empty: the user's downloads folder.
    QString folder;
    // The file name without its extension ("historico_scan_2026-03-07").
    QString stem;
    // The PDF's heading.
    QString title;
};

struct HistoryExportResult
{
    bool cancelled = false;
    QString path; // the file written (native separators); empty when cancelled
    qint64 rows = 0;
};

// Writes a stored table into "<stem>.csv", ".pdf" or ".json", newest first, one row at a time as
// SQLite hands it over, so the memory it takes does not grow with the table. The rows are those of one
// moment (a read transaction), however the program and other processes write meanwhile. The file
// takes its name only once it is complete: a failed or cancelled export leaves an earlier file of that
// name as it was and no half-written one. `progress` is called every so often with the rows written
// and the rows there are; returning false cancels. Throws std::runtime_error with the reason.
//
// The columns: CSV and PDF those of the history screen's tables (speed tests: "Data", "Ping",
// "Download", "Upload"; scans: "Data e Hora", "Lista de IPs"); JSON every stored field (HistoryJson).
// Runs on the calling thread; loadReportFonts() must have run before a PDF.
HistoryExportResult writeHistoryExport(const HistoryExportRequest &request,
                                       const std::function<bool(qint64 done, qint64 total)> &progress);

// One export on a worker thread, for the interface: progressed() follows it, cancel() stops it. The
// object may go at any time: its destructor cancels the export and waits for the worker.
class HistoryExport : public QObject
{
    Q_OBJECT
public:
    explicit HistoryExport(HistoryExportRequest request, QObject *parent = nullptr);
    ~HistoryExport() override;

    // Starts the export and yields its result; a failure reaches the caller as std::runtime_error.
    QCoro::Task<HistoryExportResult> run();
    void cancel();

signals:
    // Now and then, and once at the end of a complete export (done == total).
    void progressed(qint64 done, qint64 total);

private:
    HistoryExportRequest m_request;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    QFuture<void> m_work;
};
