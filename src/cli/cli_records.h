#pragma once

#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <memory>

class AppDatabase;
class DevicesDao;
class NetworkStatsDao;
class ScanHistoryDao;

// Everything the command line reads from the history, in one place, over the window's own stores.
// Failures are not caught here: they reach the command as exceptions.
class CliRecords
{
public:
    explicit CliRecords(std::shared_ptr<AppDatabase> database);
    ~CliRecords();

    // Every stored speed test, newest first.
    QCoro::Task<QList<NetworkStat>> speedTests();
    // The newest stored speed test; absent when there is none.
    QCoro::Task<std::optional<NetworkStat>> latestSpeedTest();
    // Every stored scan, newest first.
    QCoro::Task<QList<ScanHistory>> scans();
    // Every row of the devices table, all columns, in the order first seen.
    QCoro::Task<QList<QVariantMap>> devices();

private:
    std::unique_ptr<NetworkStatsDao> m_stats;
    std::unique_ptr<ScanHistoryDao> m_scans;
    std::unique_ptr<DevicesDao> m_devices;
};
