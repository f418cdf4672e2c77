/*
 * Quotes single CSV fields and joins headings and rows into a Latin-1 CSV document.
 */
#include "csv_writer.h"

QString csvField(const QString &value)
{
    // A field without these characters, an empty one included, is returned unchanged.
    const bool quoted = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                        value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (!quoted)
        return value;
    QString inner = value;
    // Each inner quote is doubled inside the added quotes: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

namespace {

QString csvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out << csvField(field);
    return out.join(QLatin1Char(','));
}

} // namespace

QByteArray csvDocument(const QStringList &headers, const QList<QStringList> &rows)
{
    QStringList lines;
    lines.reserve(rows.size() + 1);
    lines << csvLine(headers);
    for (const QStringList &row : rows)
        lines << csvLine(row);
    // The headings are always the first line, so no rows still gives one line.
    return lines.join(QStringLiteral("\r\n")).toLatin1();
}
