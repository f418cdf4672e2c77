#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// Turns one history table, already reduced to texts, into a file in the downloads folder: a PDF
// report or a CSV file named "<stem>.pdf" / "<stem>.csv", replacing an older file of that name.
// The document is built and written on a worker thread; the caller awaits the file's full path.
// Every failure (no downloads folder, a write error) reaches the caller as an exception, and an
// earlier file of that name is then left as it was. Keeps no state between calls.
class ExportService
{
public:
    // `folder`: where files go; empty = the user's downloads folder at the time of each export.
    explicit ExportService(QString folder = {});

    QCoro::Task<QString> exportPdf(QList<QStringList> rows, QString stem, QStringList headers, QString title);
    QCoro::Task<QString> exportCsv(QList<QStringList> rows, QString stem, QStringList headers);

private:
    QString m_folder;
};
