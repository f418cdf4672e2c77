#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The texts and figures the history screen shows for its record maps ("id", "date", "ping",
// "speedDownload", "speedUpload" for a speed test; "id", "date", "ips" for a scan), shared by the
// grid, the cards, the charts and both exports so that they always agree.
namespace HistoryRecords {

// "dd/MM HH:mm" of a stored date; a damaged date is shown as it is stored.
QString dateText(const QVariant &storedDate);
// How a speed is labelled: in Mbps wherever people read it; CSV cells keep the " MB" that files
// written by earlier versions carry, for the programs that already read them.
enum class SpeedLabel { Mbps, CsvCompatible };
// A speed as a number with 2 decimals and its unit; text that is not a number reads as 0.
QString speedText(const QVariant &speed, SpeedLabel label = SpeedLabel::Mbps);
// The ping as stored.
QString pingText(const QVariant &ping);
// The addresses of a scan, trimmed, without empty parts.
QStringList addresses(const QVariant &ips);
// How many addresses a scan found (0 for none).
int addressCount(const QVariant &ips);
// The number in a record's entry; missing or unreadable entries count as 0.
double numberOf(const QVariant &value);

// A table ready to be written: the heading and one list of texts per record.
struct ExportTable
{
    QStringList headers;
    QList<QStringList> rows;
};
ExportTable speedExport(const QList<QVariantMap> &records, SpeedLabel label = SpeedLabel::Mbps);
ExportTable scanExport(const QList<QVariantMap> &records);
// Either table, formatted on a worker thread: a long scan history takes a while to format.
QCoro::Task<ExportTable> exportTableOnWorker(bool speed, QList<QVariantMap> records,
                                             SpeedLabel label = SpeedLabel::Mbps);
// "historico_velocidade_2026-03-07" / "historico_scan_2026-03-07".
QString speedFileStem(const QDate &day);
QString scanFileStem(const QDate &day);

// One chart value per record, oldest first (the records come newest first).
QList<double> chartValues(const QList<QVariantMap> &records, const QString &valueKey);
QStringList chartDates(const QList<QVariantMap> &records);
// Each scan with "count" = the number of addresses it found.
QList<QVariantMap> withAddressCount(const QList<QVariantMap> &scans);

// The addresses found most often across the scans, most frequent first, at most `limit`; among
// equal counts the address seen first comes first.
QList<QPair<QString, int>> mostFrequentAddresses(const QList<QVariantMap> &scans, int limit = 7);

} // namespace HistoryRecords
