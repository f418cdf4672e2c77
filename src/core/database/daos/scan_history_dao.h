#pragma once

#include "core/database/models/scan_history.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <memory>

class AppDatabase;

// The `scan_history` table: one row per finished subnet scan, newest first when read.
class ScanHistoryDao
{
public:
    explicit ScanHistoryDao(std::shared_ptr<AppDatabase> db);
    virtual ~ScanHistoryDao() = default;

    // Inserts `row` (keys date and ips) as it is; yields the new row id.
    virtual QCoro::Task<qint64> insert(QVariantMap row);
    virtual QCoro::Task<QList<ScanHistory>> getAll();
    // The 30 newest scans.
    virtual QCoro::Task<QList<ScanHistory>> latestScans();
    virtual QCoro::Task<void> deleteScan(qint64 id);
    virtual QCoro::Task<void> deleteAll();

protected:
    std::shared_ptr<AppDatabase> m_db;
};
