#pragma once

#include "core/database/models/network_stat.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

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
    virtual QCoro::Task<void> deleteStat(qint64 id);
    virtual QCoro::Task<void> deleteAll();

protected:
    std::shared_ptr<AppDatabase> m_db;
};
