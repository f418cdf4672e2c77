/*
 * Builds a PDF or CSV document from text rows on a QtConcurrent worker and saves it through
 * saveIntoFolder. runOnWorker turns whatever the work throws into an Outcome carrying the message,
 * and awaitOutcome, on the awaiting side, throws it again as std::runtime_error, so no exception
 * crosses threads. Both exports follow that same path and differ only in the document built.
 */
#include "export_service.h"

#include "csv_writer.h"
#include "pdf_table_writer.h"
#include "save_file.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <stdexcept>

namespace {

// What a worker hands back: the path, or the reason it failed (exceptions stay on their thread).
struct Outcome
{
    QString path;
    QString error;
};

QFuture<Outcome> runOnWorker(std::function<QString()> work)
{
    // Every exception is caught on the worker; one that is not a std::exception still yields a
    // failure, with a fixed message.
    return QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return {work(), {}};
        } catch (const std::exception &failure) {
            return {{}, QString::fromStdString(failure.what())};
        } catch (...) {
            return {{}, QStringLiteral("unknown failure")};
        }
    });
}

QByteArray pdfReport(const QString &title, const QStringList &headers, const QList<QStringList> &rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // Columns as wide as their headings; the spare width is shared and longer cells wrap.
        PdfTableWriter writer(&buffer, title, headers, headers);
        for (const QStringList &row : rows)
            writer.addRow(row);
    }
    // The writer's block has closed by here, so it has been destroyed, and whatever it writes then
    // is already in bytes.
    return bytes;
}

QCoro::Task<QString> awaitOutcome(QFuture<Outcome> future)
{
    const Outcome outcome = co_await future;
    // A non-empty error marks a failure; the path is returned only when there is none.
    if (!outcome.error.isEmpty())
        throw std::runtime_error(outcome.error.toStdString());
    co_return outcome.path;
}

} // namespace

ExportService::ExportService(QString folder) : m_folder(std::move(folder))
{
    loadReportFonts();
}

QCoro::Task<QString> ExportService::exportPdf(QList<QStringList> rows, QString stem, QStringList headers,
                                              QString title)
{
    // The folder is looked up here, on the interface thread.
    const QString folder = m_folder.isEmpty() ? downloadsFolder() : m_folder;
    // Rows, names and folder are captured by value, so the worker uses its own copies while the
    // caller's arguments may go away.
    QFuture<Outcome> work = runOnWorker([rows, stem, headers, title, folder] {
        return saveIntoFolder(folder, stem, QStringLiteral("pdf"), pdfReport(title, headers, rows));
    });
    QCoro::Task<QString> done = awaitOutcome(work);
    const QString path = co_await done;
    co_return path;
}

QCoro::Task<QString> ExportService::exportCsv(QList<QStringList> rows, QString stem, QStringList headers)
{
    const QString folder = m_folder.isEmpty() ? downloadsFolder() : m_folder;
    QFuture<Outcome> work = runOnWorker([rows, stem, headers, folder] {
        return saveIntoFolder(folder, stem, QStringLiteral("csv"), csvDocument(headers, rows));
    });
    QCoro::Task<QString> done = awaitOutcome(work);
    const QString path = co_await done;
    co_return path;
}
