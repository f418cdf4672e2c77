/*
 * Turns stored history values, which arrive as QVariants holding text, into the strings and
 * numbers the screen shows, and ranks scan addresses by frequency. Bad input never throws from
 * here: unreadable numbers become 0, dates that formatDate rejects are shown raw, and empty
 * address parts are skipped.
 */
#include "history_records.h"

#include "core/utils/date_helper.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace HistoryRecords {

QString dateText(const QVariant &storedDate)
{
    const QString text = storedDate.toString();
    // DateHelper::formatDate reports a date it cannot read with std::invalid_argument; other
    // exceptions are not caught.
    try {
        return DateHelper::formatDate(text);
    } catch (const std::invalid_argument &) {
        return text;
    }
}

double numberOf(const QVariant &value)
{
    bool ok = false;
    // Trimmed first so text like " 12.5 " still parses; an empty or non-numeric string leaves ok
    // false and yields 0.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

QString speedText(const QVariant &speed, SpeedLabel label)
{
    return QString::number(numberOf(speed), 'f', 2) +
           (label == SpeedLabel::Mbps ? QStringLiteral(" Mbps") : QStringLiteral(" MB"));
}

QString pingText(double ping)
{
    return QString::number(ping, 'f', 0);
}

QStringList addresses(const QVariant &ips)
{
    QStringList out;
    const QStringList parts = ips.toString().split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

int addressCount(const QVariant &ips)
{
    ScanHistory scan;
    scan.ips = ips.toString();
    // Delegates to ScanHistory::deviceCount on a record holding only these addresses.
    return scan.deviceCount();
}

QString speedFileStem(const QDate &day)
{
    return QStringLiteral("historico_velocidade_") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString scanFileStem(const QDate &day)
{
    return QStringLiteral("historico_scan_") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QList<QPair<QString, int>> mostFrequentAddresses(const QList<ScanHistory> &scans, int limit)
{
    QHash<QString, int> counts;
    QList<QPair<QString, int>> ordered; // in the order first seen
    for (const ScanHistory &scan : scans) {
        for (const QString &address : addresses(scan.ips)) {
            auto found = counts.find(address);
            if (found == counts.end()) {
                // counts maps each address to its index in ordered, so a repeat bumps its pair in
                // place; e.g. scans "a,b" and "b" give [(a,1),(b,2)], and the stable sort turns
                // that into [(b,2),(a,1)].
                counts.insert(address, int(ordered.size()));
                ordered.append({address, 1});
            } else {
                ++ordered[*found].second;
            }
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    if (ordered.size() > limit)
        ordered.resize(limit);
    return ordered;
}

} // namespace HistoryRecords
