/*
 * Turns a column-to-value map into a parameterized INSERT or UPDATE after checking every key
 * against the table's allowed columns; only the keys and the table name enter the SQL text.
 */
#include "core/database/daos/row_statements.h"

#include "core/database/database_error.h"

namespace RowStatements {

namespace {

void checkColumns(const QString &table, const QStringList &columns, const QVariantMap &row)
{
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) {
        if (!columns.contains(*it))
            throw DatabaseError(
                QStringLiteral("table %1 has no column named %2").arg(table, *it).toStdString());
    }
    // Checked after the names, so a map with an unknown key reports that key first; an empty map
    // would otherwise produce an INSERT or UPDATE with no columns.
    if (row.isEmpty())
        throw DatabaseError(QStringLiteral("no values to write into %1").arg(table).toStdString());
}

} // namespace

Statement insert(const QString &table, const QStringList &columns, const QVariantMap &row)
{
    checkColumns(table, columns, row);
    QStringList names;
    QStringList marks;
    Statement statement;
    // QVariantMap iterates in key order, so names and values stay paired: {kind: x, hostname: y}
    // gives "(hostname, kind) VALUES (?, ?)" with y bound before x.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        statement.params << it.value();
    }
    statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return statement;
}

Statement update(const QString &table, const QStringList &columns, const QVariantMap &row, qint64 id)
{
    checkColumns(table, columns, row);
    QStringList assignments;
    Statement statement;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        assignments << QStringLiteral("%1 = ?").arg(it.key());
        statement.params << it.value();
    }
    // The id is bound last, matching the WHERE placeholder that follows every SET placeholder.
    statement.params << id;
    statement.sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, assignments.join(QStringLiteral(", ")));
    return statement;
}

} // namespace RowStatements
