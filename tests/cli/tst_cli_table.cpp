// What lanorix-cli prints: the same records as JSON and CSV for programs (keys, values as stored,
// quoting, absent values) and as a table for people (headers, rounding, dates, alignment).
#include "cli/cli_table.h"

#include <QtTest>

namespace {

using Kind = CliColumn::Kind;

// Two rows cover every column kind: a timestamp with microseconds and one with milliseconds, a
// rate that needs rounding, a ping that is absent in the second row (an invalid QVariant), and
// texts with a comma and with quotes for CSV quoting.
CliTable sample()
{
    CliTable table;
    // Each column has a key used by JSON and CSV, a header used by the table for people, and a
    // Kind that picks how the table formats its values.
    table.columns = {{QStringLiteral("id"), QStringLiteral("ID"), Kind::Integer},
                     {QStringLiteral("date"), QStringLiteral("Date"), Kind::Timestamp},
                     {QStringLiteral("rate"), QStringLiteral("Rate"), Kind::Rate},
                     {QStringLiteral("ping"), QStringLiteral("Ping"), Kind::Milliseconds},
                     {QStringLiteral("name"), QStringLiteral("Name"), Kind::Text}};
    table.rows << QVariantList{qint64(1), QStringLiteral("2025-03-07T14:05:09.123456"), 94.126, 1.26,
                               QStringLiteral("Roteador, sala")}
               << QVariantList{qint64(12), QStringLiteral("2025-03-08T08:00:00.000"), 5.0, QVariant(),
                               QStringLiteral("say \"hi\"")};
    return table;
}

} // namespace

class TstCliTable : public QObject
{
    Q_OBJECT

private slots:
    // JSON keeps values as stored: the rate stays 94.126, the timestamp keeps its fraction, and
    // the absent ping becomes JSON null.
    void json()
    {
        const QJsonDocument document = QJsonDocument::fromJson(renderTable(sample(), CliFormat::Json));
        QVERIFY(document.isArray());
        const QJsonArray records = document.array();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).toObject(),
                 (QJsonObject{{QStringLiteral("id"), 1},
                              {QStringLiteral("date"), QStringLiteral("2025-03-07T14:05:09.123456")},
                              {QStringLiteral("rate"), 94.126},
                              {QStringLiteral("ping"), 1.26},
                              {QStringLiteral("name"), QStringLiteral("Roteador, sala")}}));
        QVERIFY(records.at(1).toObject().value(QStringLiteral("ping")).isNull());
        QCOMPARE(records.at(1).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("say \"hi\""));
    }

    // CSV uses the keys as its header and CRLF line ends; the field with a comma is quoted,
    // embedded quotes are doubled, the absent ping is an empty field, and 5.0 is written as 5.
    void csv()
    {
        QCOMPARE(renderTable(sample(), CliFormat::Csv),
                 QByteArray("id,date,rate,ping,name\r\n"
                            "1,2025-03-07T14:05:09.123456,94.126,1.26,\"Roteador, sala\"\r\n"
                            "12,2025-03-08T08:00:00.000,5,,\"say \"\"hi\"\"\"\r\n"));
    }

    // Worked numbers: Rate 94.126 becomes 94.13 (two decimals) and 5.0 becomes 5.00, Ping 1.26
    // becomes 1.3 (one decimal); each column is as wide as its widest cell, with two spaces
    // between columns.
    void tableForPeople()
    {
        // Figures rounded and to the right, dates without the fraction, absent values as "-".
        QCOMPARE(QString::fromUtf8(renderTable(sample(), CliFormat::Table)),
                 QStringLiteral("ID  Date                  Rate  Ping  Name\n"
                                " 1  2025-03-07 14:05:09  94.13   1.3  Roteador, sala\n"
                                "12  2025-03-08 08:00:00   5.00     -  say \"hi\"\n"));
    }

    // Text outside ASCII passes through CSV and JSON unchanged; the CSV field is not quoted
    // because it has no comma or quote.
    void textsOutsideAscii()
    {
        CliTable table;
        table.columns = {{QStringLiteral("name"), QStringLiteral("Nome"), Kind::Text}};
        table.rows << QVariantList{QStringLiteral("Impressora da sala — 2º andar")};
        QCOMPARE(QString::fromUtf8(renderTable(table, CliFormat::Csv)),
                 QStringLiteral("name\r\nImpressora da sala — 2º andar\r\n"));
        QCOMPARE(QJsonDocument::fromJson(renderTable(table, CliFormat::Json))
                     .array()
                     .at(0)[QStringLiteral("name")],
                 QJsonValue(QStringLiteral("Impressora da sala — 2º andar")));
    }

    // With single set and one row, JSON gives an object instead of an array, and the table gives
    // one "Header:" line per column.
    void oneRecord()
    {
        CliTable table = sample();
        // Dropping the second row leaves exactly the one record that single expects.
        table.rows.removeLast();
        table.single = true;
        const QJsonDocument document = QJsonDocument::fromJson(renderTable(table, CliFormat::Json));
        QVERIFY(document.isObject());
        QCOMPARE(document.object().value(QStringLiteral("rate")).toDouble(), 94.126);
        // Labels are padded to the widest label plus two spaces, so every value starts in the same
        // column: "ID:" takes four spaces, "Date:" two.
        QCOMPARE(QString::fromUtf8(renderTable(table, CliFormat::Table)),
                 QStringLiteral("ID:    1\n"
                                "Date:  2025-03-07 14:05:09\n"
                                "Rate:  94.13\n"
                                "Ping:  1.3\n"
                                "Name:  Roteador, sala\n"));
    }

    // With no rows, JSON is an empty array (trimmed, as the output may end in a newline) and CSV
    // is the header line alone.
    void noRecords()
    {
        CliTable table = sample();
        table.rows.clear();
        QCOMPARE(renderTable(table, CliFormat::Json).trimmed(), QByteArray("[\n]"));
        QCOMPARE(renderTable(table, CliFormat::Csv), QByteArray("id,date,rate,ping,name\r\n"));
        // For the table the third argument replaces the whole output, headers included, when there
        // is nothing to show.
        QCOMPARE(renderTable(table, CliFormat::Table, QStringLiteral("Nothing yet.")),
                 QByteArray("Nothing yet.\n"));
    }
};

QTEST_GUILESS_MAIN(TstCliTable)
#include "tst_cli_table.moc"
