#include "core/database/daos/scan_history_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/row_statements.h"

using namespace Qt::StringLiterals;

namespace {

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
    const auto insert = RowStatements::insert(u"scan_history"_s, {u"id"_s, u"date"_s, u"ips"_s}, row);
    const QueryResult result = co_await m_db->execute(insert.sql, insert.params);
    co_return result.lastInsertId;
}

QCoro::Task<QList<ScanHistory>> ScanHistoryDao::getAll()
{
    co_return toScans(co_await m_db->execute(u"SELECT * FROM scan_history ORDER BY date DESC"_s));
}

QCoro::Task<QList<ScanHistory>> ScanHistoryDao::latestScans()
{
    const QVariantList params{30};
    co_return toScans(
        co_await m_db->execute(u"SELECT * FROM scan_history ORDER BY date DESC LIMIT ?"_s, params));
}

QCoro::Task<void> ScanHistoryDao::deleteScan(qint64 id)
{
    const QVariantList params{id};
    co_await m_db->execute(u"DELETE FROM scan_history WHERE id = ?"_s, params);
}

QCoro::Task<void> ScanHistoryDao::deleteAll()
{
    co_await m_db->execute(u"DELETE FROM scan_history"_s);
}
