#pragma once

#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The texts and figures the history screen shows for the stored records, shared by the tables, the
// cards, the charts and the exports so that they always agree.
namespace HistoryRecords {

// "dd/MM HH:mm" of a stored date; a damaged date is shown as it is stored.
QString dateText(const QVariant &storedDate);
// How a speed is labelled: in Mbps wherever people read it; CSV cells keep the " MB" that files
// written by earlier versions carry, for the programs that already read them.
enum class SpeedLabel { Mbps, CsvCompatible };
// A speed as a number with 2 decimals and its unit; text that is not a number reads as 0.
QString speedText(const QVariant &speed, SpeedLabel label = SpeedLabel::Mbps);
// A ping in whole milliseconds, without a unit.
QString pingText(double ping);
// The addresses of a scan, trimmed, without empty parts.
QStringList addresses(const QVariant &ips);
// How many addresses a scan found (0 for none).
int addressCount(const QVariant &ips);
// The number in a record's entry; missing or unreadable entries count as 0.
double numberOf(const QVariant &value);

// "historico_velocidade_2026-03-07" / "historico_scan_2026-03-07".
QString speedFileStem(const QDate &day);
QString scanFileStem(const QDate &day);

// A chart's points: one value and one stored date per record, oldest first.
struct ChartPoints
{
    QList<double> values;
    QStringList dates;
};
// From records that come newest first, as the store gives them.
template <typename Record, typename Value>
ChartPoints chartPoints(const QList<Record> &newestFirst, Value value)
{
    ChartPoints points;
    points.values.reserve(newestFirst.size());
    points.dates.reserve(newestFirst.size());
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        points.values << double(value(*it));
        points.dates << it->date;
    }
    return points;
}

// The addresses found most often across the scans, most frequent first, at most `limit`; among
// equal counts the address seen first comes first.
QList<QPair<QString, int>> mostFrequentAddresses(const QList<ScanHistory> &scans, int limit = 7);

} // namespace HistoryRecords
