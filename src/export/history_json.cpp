#include "history_json.h"

#include "core/utils/date_helper.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace HistoryJson {

namespace {

// The stored dates and times; every other text column is written as it is.
bool isTimestamp(const QString &column)
{
    return column == QLatin1String("date") || column == QLatin1String("created_at");
}

QByteArray value(const QString &column, const QString &type, const QVariant &stored)
{
    if (stored.isNull())
        return QByteArrayLiteral("null");
    if (isTimestamp(column))
        return string(zonedTimestamp(stored.toString()));
    if (type == QLatin1String("INTEGER"))
        return QByteArray::number(stored.toLongLong());
    if (type == QLatin1String("REAL"))
        return number(stored.toDouble());
    return string(stored.toString());
}

} // namespace

QString zonedTimestamp(const QString &stored)
{
    const QDateTime local = DateHelper::parse(stored);
    if (!local.isValid())
        return stored;
    // The stored text keeps its own precision (milliseconds, or microseconds); only the zone is added.
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return stored + QStringLiteral("%1%2:%3")
                        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray string(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped += QStringLiteral("\\\"");
            break;
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += QLatin1Char('"');
    // Surrogate pairs stay together: the whole text is encoded at once.
    return escaped.toUtf8();
}

QByteArray number(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

QByteArray record(const NetworkStat &stat)
{
    // A column the record lacks (a measure it predates) is null.
    const QVariantMap stored = stat.toMap();
    QByteArray out = "{";
    bool first = true;
    for (const auto &[column, type] : NetworkStat::columns()) {
        if (!first)
            out += ',';
        first = false;
        out += string(column);
        out += ':';
        out += value(column, type, stored.value(column));
    }
    out += '}';
    return out;
}

QByteArray record(const ScanHistory &scan)
{
    QByteArray out = "{\"id\":";
    out += scan.id ? QByteArray::number(*scan.id) : QByteArrayLiteral("null");
    out += ",\"date\":";
    out += string(zonedTimestamp(scan.date));
    out += ",\"ips\":[";
    // As stored: the addresses in the order found, an empty list for a scan that found none.
    if (!scan.ips.isEmpty()) {
        const QStringList addresses = scan.ips.split(QLatin1Char(','));
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (i > 0)
                out += ',';
            out += string(addresses[i]);
        }
    }
    out += "]}";
    return out;
}

} // namespace HistoryJson
