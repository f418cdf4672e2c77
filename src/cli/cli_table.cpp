/*
 * Renders a CliTable in one of three formats. renderTable dispatches to json, csv or the table for
 * people. JSON and CSV use the column keys with the raw values. The table for people uses
 * translated headers and formats each value by its Kind, as "header: value" lines for a single
 * record or as aligned columns otherwise. Cells are read by index with value(), so a short row
 * yields nulls instead of failing.
 */
#include "cli/cli_table.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

QString forPeople(const QVariant &value, CliColumn::Kind kind)
{
    // A null cell reads "-" whatever its kind.
    if (value.isNull())
        return QStringLiteral("-");
    switch (kind) {
    case CliColumn::Kind::Rate:
        // A rate shows two decimals (93.456 gives "93.46"); milliseconds show one (12.34 gives
        // "12.3").
        return QString::number(value.toDouble(), 'f', 2);
    case CliColumn::Kind::Milliseconds:
        return QString::number(value.toDouble(), 'f', 1);
    case CliColumn::Kind::Integer:
        return QString::number(value.toLongLong());
    case CliColumn::Kind::Timestamp: {
        // Text that does not parse as an ISO timestamp with milliseconds is shown as it stands.
        const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
    }
    case CliColumn::Kind::Text:
        break;
    }
    return value.toString();
}

QString forPrograms(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Doubles keep up to 15 significant digits, so 0.1 prints as "0.1"; other values use toString,
    // and a null becomes an empty field.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString csvField(const QString &value)
{
    // A field is quoted only when it needs to be; inner quotes are doubled, so a"b becomes "a""b".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QJsonObject jsonRecord(const QList<CliColumn> &columns, const QVariantList &row)
{
    QJsonObject record;
    for (qsizetype i = 0; i < columns.size(); ++i)
        record.insert(columns.at(i).key, QJsonValue::fromVariant(row.value(i)));
    return record;
}

QByteArray json(const CliTable &table)
{
    // A single record uses row 0; with no rows, value(0) is an empty list and every member is
    // null.
    if (table.single)
        return QJsonDocument(jsonRecord(table.columns, table.rows.value(0))).toJson(QJsonDocument::Indented);
    QJsonArray records;
    for (const QVariantList &row : table.rows)
        records.append(jsonRecord(table.columns, row));
    return QJsonDocument(records).toJson(QJsonDocument::Indented);
}

QByteArray csv(const CliTable &table)
{
    QStringList lines;
    QStringList fields;
    for (const CliColumn &column : table.columns)
        fields << csvField(column.key);
    lines << fields.join(QLatin1Char(','));
    for (const QVariantList &row : table.rows) {
        fields.clear();
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            fields << csvField(forPrograms(row.value(i)));
        lines << fields.join(QLatin1Char(','));
    }
    // Lines end in CRLF, including the last one.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray forPeople(const CliTable &table, const QString &empty)
{
    if (table.single) {
        // Each label is padded to the longest header plus 3: with a longest header of 9
        // characters, "Ping (ms):" is padded to 12.
        qsizetype width = 0;
        for (const CliColumn &column : table.columns)
            width = std::max(width, column.header.size());
        QString text;
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const CliColumn &column = table.columns.at(i);
            text += (column.header + QLatin1Char(':')).leftJustified(width + 3) +
                    forPeople(table.rows.value(0).value(i), column.kind) + QLatin1Char('\n');
        }
        return text.toUtf8();
    }
    // A list with no rows prints only the empty text, without headers.
    if (table.rows.isEmpty())
        return (empty + QLatin1Char('\n')).toUtf8();
    // The first line of cells holds the headers; column widths start at the header lengths and
    // grow with each cell.
    QList<QStringList> cells{{}};
    QList<qsizetype> widths;
    for (const CliColumn &column : table.columns) {
        cells.first() << column.header;
        widths << column.header.size();
    }
    for (const QVariantList &row : table.rows) {
        QStringList line;
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            line << forPeople(row.value(i), table.columns.at(i).kind);
            widths[i] = std::max(widths.at(i), line.last().size());
        }
        cells << line;
    }
    QString text;
    for (const QStringList &line : cells) {
        QString out;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Integer, Rate and Milliseconds columns are right-aligned; Text and Timestamp are
            // left-aligned.
            const bool figure = table.columns.at(i).kind != CliColumn::Kind::Text &&
                                table.columns.at(i).kind != CliColumn::Kind::Timestamp;
            // Figures line up on the right, text on the left.
            out += figure ? line.at(i).rightJustified(widths.at(i)) : line.at(i).leftJustified(widths.at(i));
            if (i + 1 < line.size())
                out += QStringLiteral("  ");
        }
        // Padding on a final left-aligned column is trimmed.
        while (out.endsWith(QLatin1Char(' '))) // no trailing blanks
            out.chop(1);
        text += out + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace

QByteArray renderTable(const CliTable &table, CliFormat format, const QString &empty)
{
    switch (format) {
    case CliFormat::Json:
        return json(table);
    case CliFormat::Csv:
        return csv(table);
    case CliFormat::Table:
        break;
    }
    // The Table format falls through to the table for people.
    return forPeople(table, empty);
}
