/*
 * Maps scan_history rows to ScanHistory values through AppDatabase, and each method queues one
 * statement and awaits its result. Reading, paging, counting and trimming share HistoryQueries
 * with network_stats; inserts go through RowStatements.
 */
#include "core/database/daos/scan_history_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/history_queries.h"
#include "core/database/daos/row_statements.h"

using namespace Qt::StringLiterals;

namespace {

const QString table = u"scan_history"_s;

QList<ScanHistory> toScans(const QueryResult &result)
{
    QList<ScanHistory> scans;
    scans.reserve(result.rows.size());
    for (const QVariantMap &row : result.rows)
        scans.append(ScanHistory::fromMap(row));
    return scans;
}

} // namespace

ScanHistoryDao::ScanHistoryDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<qint64> ScanHistoryDao::insert(QVariantMap row)
{
    // Only id, date and ips may appear in row; any other key throws DatabaseError before anything
    // is queued, and a row carrying id stores that id instead of letting SQLite choose one.
    const auto insert = RowStatements::insert(table, {u"id"_s, u"date"_s, u"ips"_s}, row);
    const QueryResult result = co_await m_db->execute(insert.sql, insert.params);
    co_return result.lastInsertId;
}

QCoro::Task<QList<ScanHistory>> ScanHistoryDao::getAll()
{
    // No LIMIT: the whole table is read and converted in one go.
    co_return toScans(co_await m_db->execute(HistoryQueries::newestFirst(table)));
}

QCoro::Task<QList<ScanHistory>> ScanHistoryDao::latestScans(int limit)
{
    const QVariantList params{limit};
    co_return toScans(co_await m_db->execute(HistoryQueries::newestFirst(table) + u" LIMIT ?"_s, params));
}

QCoro::Task<QList<ScanHistory>> ScanHistoryDao::lastStored()
{
    co_return toScans(co_await m_db->execute(HistoryQueries::lastStored(table)));
}

QCoro::Task<QList<ScanHistory>> ScanHistoryDao::page(std::optional<HistoryKey> after, int limit)
{
    const HistoryQueries::Statement query = HistoryQueries::page(table, after, limit);
    co_return toScans(co_await m_db->execute(query.sql, query.params));
}

QCoro::Task<qint64> ScanHistoryDao::count()
{
    const QueryResult result = co_await m_db->execute(HistoryQueries::count(table));
    // value(0) turns a missing row into an empty map and so 0.
    co_return result.rows.value(0).value(u"n"_s).toLongLong();
}

QCoro::Task<void> ScanHistoryDao::deleteScan(qint64 id)
{
    const QVariantList params{id};
    // Deleting an id that is not in the table changes nothing and does not throw.
    co_await m_db->execute(u"DELETE FROM scan_history WHERE id = ?"_s, params);
}

QCoro::Task<void> ScanHistoryDao::deleteAll()
{
    co_await m_db->execute(u"DELETE FROM scan_history"_s);
}

QCoro::Task<int> ScanHistoryDao::deleteOlderThan(QString cutoff, int limit)
{
    const HistoryQueries::Statement query = HistoryQueries::deleteOlderThan(table, cutoff, limit);
    const QueryResult result = co_await m_db->execute(query.sql, query.params);
    // changes is the number of rows removed, never more than limit; fewer than limit means no scan
    // older than cutoff remains.
    co_return result.changes;
}
