/*
 * Wraps three DAOs, each owned here and built over the same shared database, and exposes the four
 * reads the commands need. Results pass through unchanged, except that the latest test is taken
 * from a one-row query.
 */
#include "cli/cli_records.h"

#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"

#include <limits>

CliRecords::CliRecords(std::shared_ptr<AppDatabase> database)
    : m_stats(std::make_unique<NetworkStatsDao>(database)),
      m_scans(std::make_unique<ScanHistoryDao>(database)), m_devices(std::make_unique<DevicesDao>(database))
{
}

CliRecords::~CliRecords() = default;

QCoro::Task<QList<NetworkStat>> CliRecords::speedTests()
{
    // The largest int serves as the limit, so every stored row is returned.
    co_return co_await m_stats->latestStats(std::numeric_limits<int>::max());
}

QCoro::Task<std::optional<NetworkStat>> CliRecords::latestSpeedTest()
{
    const QList<NetworkStat> latest = co_await m_stats->latestStats(1);
    // An empty result becomes nullopt; otherwise the first row is returned.
    co_return latest.isEmpty() ? std::nullopt : std::optional(latest.first());
}

QCoro::Task<QList<ScanHistory>> CliRecords::scans()
{
    co_return co_await m_scans->getAll();
}

QCoro::Task<QList<QVariantMap>> CliRecords::devices()
{
    co_return co_await m_devices->getAll();
}
