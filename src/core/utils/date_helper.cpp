/*
 * Converts between stored timestamp text and QDateTime, and produces that text from the system
 * clock at microsecond precision.
 */
#include "core/utils/date_helper.h"

#include <chrono>
#include <stdexcept>

QString DateHelper::formatDate(const QString &timestamp)
{
    const QDateTime parsed = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw std::invalid_argument(QStringLiteral("not a timestamp: %1").arg(timestamp).toStdString());
    return parsed.toString(QStringLiteral("dd/MM HH:mm"));
}

QDateTime DateHelper::parse(const QString &timestamp)
{
    return QDateTime::fromString(timestamp, Qt::ISODateWithMs);
}

QString DateHelper::timestampNow()
{
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const qint64 micros = sinceEpoch.count();
    // The clock's microseconds are split in two: 1741356309123456 gives 1741356309123 ms for the
    // date and time and 456 left below the millisecond.
    return toTimestamp(QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime), int(micros % 1000));
}

QString DateHelper::toTimestamp(const QDateTime &localTime, int microseconds)
{
    QString text = localTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    // Zero-padded to three digits, so 7 appends "007" and 0 appends nothing, leaving milliseconds
    // only.
    if (microseconds > 0)
        text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    return text;
}
