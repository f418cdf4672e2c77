/*
 * Maps network_stats rows to NetworkStat values through AppDatabase, and each method queues one
 * statement and awaits it. Reading, paging, counting and trimming use HistoryQueries with this
 * table's name; inserts go through RowStatements.
 */
#include "core/database/daos/network_stats_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/history_queries.h"
#include "core/database/daos/row_statements.h"

using namespace Qt::StringLiterals;

namespace {

const QString table = u"network_stats"_s;

// Converts the rows in result order, so the newest-first order of the query carries through.
QList<NetworkStat> toStats(const QueryResult &result)
{
    QList<NetworkStat> stats;
    stats.reserve(result.rows.size());
    for (const QVariantMap &row : result.rows)
        stats.append(NetworkStat::fromMap(row));
    return stats;
}

} // namespace

NetworkStatsDao::NetworkStatsDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<qint64> NetworkStatsDao::insertStat(NetworkStat stat)
{
    const QVariantMap row = stat.toMap();
    // The allowed columns are the map's own keys, so whatever toMap yields passes RowStatements'
    // column check.
    const auto insert = RowStatements::insert(table, row.keys(), row);
    const QueryResult result = co_await m_db->execute(insert.sql, insert.params);
    co_return result.lastInsertId;
}

QCoro::Task<QList<NetworkStat>> NetworkStatsDao::latestStats(int limit)
{
    // Built before the co_await, as execute requires.
    const QVariantList params{limit};
    co_return toStats(co_await m_db->execute(HistoryQueries::newestFirst(table) + u" LIMIT ?"_s, params));
}

QCoro::Task<QList<NetworkStat>> NetworkStatsDao::lastStored()
{
    co_return toStats(co_await m_db->execute(HistoryQueries::lastStored(table)));
}

QCoro::Task<QList<NetworkStat>> NetworkStatsDao::page(std::optional<HistoryKey> after, int limit)
{
    const HistoryQueries::Statement query = HistoryQueries::page(table, after, limit);
    co_return toStats(co_await m_db->execute(query.sql, query.params));
}

QCoro::Task<qint64> NetworkStatsDao::count()
{
    const QueryResult result = co_await m_db->execute(HistoryQueries::count(table));
    // value(0) on an empty result yields an empty map and so 0, although COUNT(*) always returns
    // one row.
    co_return result.rows.value(0).value(u"n"_s).toLongLong();
}

QCoro::Task<void> NetworkStatsDao::deleteStat(qint64 id)
{
    const QVariantList params{id};
    co_await m_db->execute(u"DELETE FROM network_stats WHERE id = ?"_s, params);
}

QCoro::Task<void> NetworkStatsDao::deleteAll()
{
    co_await m_db->execute(u"DELETE FROM network_stats"_s);
}

QCoro::Task<int> NetworkStatsDao::deleteOlderThan(QString cutoff, int limit)
{
    const HistoryQueries::Statement query = HistoryQueries::deleteOlderThan(table, cutoff, limit);
    // changes counts the rows the DELETE removed, never more than limit; a result below limit
    // means no record older than cutoff remains.
    const QueryResult result = co_await m_db->execute(query.sql, query.params);
    co_return result.changes;
}
