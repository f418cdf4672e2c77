/*
 * Builds the read, count and trim statements shared by the history tables; the table name is
 * spliced into the text while every value is bound.
 */
#include "core/database/daos/history_queries.h"

using namespace Qt::StringLiterals;

namespace HistoryQueries {

QString newestFirst(const QString &table)
{
    return u"SELECT * FROM %1 ORDER BY date DESC, id DESC"_s.arg(table);
}

QString lastStored(const QString &table)
{
    return u"SELECT * FROM %1 ORDER BY id DESC LIMIT 1"_s.arg(table);
}

Statement page(const QString &table, const std::optional<HistoryKey> &after, int limit)
{
    if (!after)
        return {newestFirst(table) + u" LIMIT ?"_s, {limit}};
    // Row-value comparison: with after = (d, 17), a row qualifies when its date is before d, or
    // equals d with an id below 17, which continues the newest-first order exactly.
    return {u"SELECT * FROM %1 WHERE (date, id) < (?, ?) ORDER BY date DESC, id DESC LIMIT ?"_s.arg(table),
            {after->date, after->id, limit}};
}

QString count(const QString &table)
{
    return u"SELECT COUNT(*) AS n FROM %1"_s.arg(table);
}

Statement deleteOlderThan(const QString &table, const QString &cutoff, int limit)
{
    return {u"DELETE FROM %1 WHERE id IN (SELECT id FROM %1 WHERE date < ? ORDER BY date, id LIMIT ?)"_s.arg(
                table),
            {cutoff, limit}};
}

} // namespace HistoryQueries
