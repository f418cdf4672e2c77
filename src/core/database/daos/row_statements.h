#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Builds INSERT and UPDATE statements from a row map. Column names come from the map's keys, so each
// key must be one of the table's known columns; values are always bound as parameters.
namespace RowStatements {

struct Statement
{
    QString sql;
    QVariantList params;
};

// Throws DatabaseError naming the first key that is not in `columns`.
Statement insert(const QString &table, const QStringList &columns, const QVariantMap &row);
Statement update(const QString &table, const QStringList &columns, const QVariantMap &row, qint64 id);

} // namespace RowStatements
