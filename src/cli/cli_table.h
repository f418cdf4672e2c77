#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// What the command line prints: records as a table for people, or as JSON or CSV for programs.
// People get translated headers, rounded figures and short dates; programs get the column keys and
// the stored values as they are.
enum class CliFormat { Table, Json, Csv };

struct CliColumn
{
    // How a value reads in the table for people; JSON and CSV always carry it unchanged.
    enum class Kind { Text, Integer, Rate, Milliseconds, Timestamp };

    QString key;    // JSON member and CSV header
    QString header; // the table's header, translated
    Kind kind = Kind::Text;
};

struct CliTable
{
    QList<CliColumn> columns;
    QList<QVariantList> rows; // one value per column; a null value is absent
    // One record rather than a list: an object in JSON, "header: value" lines for people.
    bool single = false;
};

// The text to print, ending with a line break. JSON: an array of objects (or one object), numbers as
// numbers, absent values as null. CSV by RFC 4180 in UTF-8: a header line of keys, a field quoted
// only when it holds a comma, a quote or a line break. An empty list for people is the `empty` text.
QByteArray renderTable(const CliTable &table, CliFormat format, const QString &empty = {});
