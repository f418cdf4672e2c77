#pragma once

#include "core/database/models/history_key.h"
#include "core/database/models/network_stat.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class AppDatabase;

// The `network_stats` table: one row per finished speed test, newest first when read.
class NetworkStatsDao
{
public:
    static constexpr int defaultLimit = 30;

    explicit NetworkStatsDao(std::shared_ptr<AppDatabase> db);
    virtual ~NetworkStatsDao() = default;

    // Yields the new row id; a record without id gets one from SQLite.
    virtual QCoro::Task<qint64> insertStat(NetworkStat stat);
    // At most `limit` records, newest first.
    virtual QCoro::Task<QList<NetworkStat>> latestStats(int limit = defaultLimit);
    // The record stored last (none or one), whatever its date.
    virtual QCoro::Task<QList<NetworkStat>> lastStored();
    // At most `limit` records listed after `after` (from the newest when absent), newest first; read
    // through the date index, so a page costs the same however long the history is.
    virtual QCoro::Task<QList<NetworkStat>> page(std::optional<HistoryKey> after, int limit);
    virtual QCoro::Task<qint64> count();
    virtual QCoro::Task<void> deleteStat(qint64 id);
    virtual QCoro::Task<void> deleteAll();
    // Deletes at most `limit` of the records dated before `cutoff` (a stored timestamp), oldest first;
    // yields how many went.
    virtual QCoro::Task<int> deleteOlderThan(QString cutoff, int limit);

protected:
    std::shared_ptr<AppDatabase> m_db;
};
