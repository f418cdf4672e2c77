#include "history_records.h"

#include "core/database/models/scan_history.h"
#include "core/utils/date_helper.h"

#include <QCoroFuture>
#include <QDate>
#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

namespace HistoryRecords {

QString dateText(const QVariant &storedDate)
{
    const QString text = storedDate.toString();
    try {
        return DateHelper::formatDate(text);
    } catch (const std::invalid_argument &) {
        return text;
    }
}

double numberOf(const QVariant &value)
{
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

QString speedText(const QVariant &speed, SpeedLabel label)
{
    return QString::number(numberOf(speed), 'f', 2) +
           (label == SpeedLabel::Mbps ? QStringLiteral(" Mbps") : QStringLiteral(" MB"));
}

QString pingText(const QVariant &ping)
{
    return ping.toString();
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
    return scan.deviceCount();
}

ExportTable speedExport(const QList<QVariantMap> &records, SpeedLabel label)
{
    ExportTable table;
    table.headers = {QStringLiteral("Data"), QStringLiteral("Ping"), QStringLiteral("Download"),
                     QStringLiteral("Upload")};
    table.rows.reserve(records.size());
    for (const QVariantMap &record : records)
        table.rows << QStringList{dateText(record.value(QStringLiteral("date"))),
                                  pingText(record.value(QStringLiteral("ping"))),
                                  speedText(record.value(QStringLiteral("speedDownload")), label),
                                  speedText(record.value(QStringLiteral("speedUpload")), label)};
    return table;
}

ExportTable scanExport(const QList<QVariantMap> &records)
{
    ExportTable table;
    table.headers = {QStringLiteral("Data e Hora"), QStringLiteral("Lista de IPs")};
    table.rows.reserve(records.size());
    for (const QVariantMap &record : records)
        table.rows << QStringList{dateText(record.value(QStringLiteral("date"))),
                                  record.value(QStringLiteral("ips")).toString()};
    return table;
}

QCoro::Task<ExportTable> exportTableOnWorker(bool speed, QList<QVariantMap> records, SpeedLabel label)
{
    QFuture<ExportTable> building = QtConcurrent::run([speed, records = std::move(records), label] {
        return speed ? speedExport(records, label) : scanExport(records);
    });
    const ExportTable table = co_await building;
    co_return table;
}

QString speedFileStem(const QDate &day)
{
    return QStringLiteral("historico_velocidade_") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString scanFileStem(const QDate &day)
{
    return QStringLiteral("historico_scan_") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QList<double> chartValues(const QList<QVariantMap> &records, const QString &valueKey)
{
    QList<double> values;
    values.reserve(records.size());
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        values << numberOf(it->value(valueKey));
    return values;
}

QStringList chartDates(const QList<QVariantMap> &records)
{
    QStringList dates;
    dates.reserve(records.size());
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        dates << it->value(QStringLiteral("date")).toString();
    return dates;
}

QList<QVariantMap> withAddressCount(const QList<QVariantMap> &scans)
{
    QList<QVariantMap> out;
    out.reserve(scans.size());
    for (QVariantMap scan : scans) {
        scan.insert(QStringLiteral("count"), addressCount(scan.value(QStringLiteral("ips"))));
        out << scan;
    }
    return out;
}

QList<QPair<QString, int>> mostFrequentAddresses(const QList<QVariantMap> &scans, int limit)
{
    QHash<QString, int> counts;
    QList<QPair<QString, int>> ordered; // in the order first seen
    for (const QVariantMap &scan : scans) {
        for (const QString &address : addresses(scan.value(QStringLiteral("ips")))) {
            auto found = counts.find(address);
            if (found == counts.end()) {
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
