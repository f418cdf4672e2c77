#include "core/database/daos/network_stats_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/row_statements.h"

using namespace Qt::StringLiterals;

NetworkStatsDao::NetworkStatsDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<qint64> NetworkStatsDao::insertStat(NetworkStat stat)
{
    const QVariantMap row = stat.toMap();
    const auto insert = RowStatements::insert(u"network_stats"_s, row.keys(), row);
    const QueryResult result = co_await m_db->execute(insert.sql, insert.params);
    co_return result.lastInsertId;
}

QCoro::Task<QList<NetworkStat>> NetworkStatsDao::latestStats(int limit)
{
    const QVariantList params{limit};
    const QueryResult result =
        co_await m_db->execute(u"SELECT * FROM network_stats ORDER BY date DESC LIMIT ?"_s, params);
    QList<NetworkStat> stats;
    stats.reserve(result.rows.size());
    for (const QVariantMap &row : result.rows)
        stats.append(NetworkStat::fromMap(row));
    co_return stats;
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
