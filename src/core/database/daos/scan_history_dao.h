#pragma once

#include "core/database/models/history_key.h"
#include "core/database/models/scan_history.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDatabase;

// The `scan_history` table: one row per finished subnet scan, newest first when read.
class ScanHistoryDao
{
public:
    static constexpr int defaultLimit = 30;

    explicit ScanHistoryDao(std::shared_ptr<AppDatabase> db);
    virtual ~ScanHistoryDao() = default;

    // Inserts `row` (keys date and ips) as it is; yields the new row id.
    virtual QCoro::Task<qint64> insert(QVariantMap row);
    // Every scan, newest first: the whole table in memory (the history itself is read a page at a time).
    virtual QCoro::Task<QList<ScanHistory>> getAll();
    // The `limit` newest scans, newest first.
    virtual QCoro::Task<QList<ScanHistory>> latestScans(int limit = defaultLimit);
    // The scan stored last (none or one), whatever its date.
    virtual QCoro::Task<QList<ScanHistory>> lastStored();
    // At most `limit` scans listed after `after` (from the newest when absent), newest first, through
    // the date index.
    virtual QCoro::Task<QList<ScanHistory>> page(std::optional<HistoryKey> after, int limit);
    virtual QCoro::Task<qint64> count();
    virtual QCoro::Task<void> deleteScan(qint64 id);
    virtual QCoro::Task<void> deleteAll();
    // Deletes at most `limit` of the scans dated before `cutoff`, oldest first; yields how many went.
    virtual QCoro::Task<int> deleteOlderThan(QString cutoff, int limit);

protected:
    std::shared_ptr<AppDatabase> m_db;
};
