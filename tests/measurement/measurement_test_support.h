#pragma once

// Pieces the home controller tests share: the stores over a history file of their own, a Wi-Fi
// source and a command runner that answer from a table, a measurement service whose sweep is
// recorded instead of run, and a stall meter for the UI thread's event loop.
#include "await_task.h"
#include "controllers/home_controller.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/platform/command_runner.h"
#include "core/platform/wifi_info.h"
#include "services/native_speed_test_service.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

class TableWifiInfo : public WifiInfo
{
public:
    std::optional<QString> ip;
    std::optional<QString> gateway;
    bool fail = false;

    QCoro::Task<std::optional<QString>> wifiIP() override
    {
        if (fail)
            throw std::runtime_error("wifi component failed");
        co_return ip;
    }
    QCoro::Task<std::optional<QString>> wifiGatewayIP() override { co_return gateway; }
    QCoro::Task<std::optional<QString>> wifiBSSID() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiBroadcast() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiIPv6() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiName() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiSubmask() override { co_return std::nullopt; }
};

// Fails every command, as a PC without `ipconfig` does.
class NoCommands : public CommandRunner
{
public:
    QCoro::Task<CommandResult> run(QString, QStringList) override { co_return CommandResult{}; }
};

// Never sweeps: records the bases it was asked for and answers from a table.
class RecordingScanService : public NativeSpeedTestService
{
public:
    using NativeSpeedTestService::NativeSpeedTestService;
    QStringList bases;
    QList<SubnetDevice> answer;

    QCoro::Task<QList<SubnetDevice>> scanSubnet(QString base, std::function<void(double)> onProgress) override
    {
        bases << base;
        for (double fraction : {65 / 255.0, 129 / 255.0, 193 / 255.0, 1.0})
            onProgress(fraction);
        co_return answer;
    }
};

// The longest time the event loop went without running a 5 ms timer, beyond those 5 ms.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart() - 5); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The three stores over a history file in a temporary folder, and home controllers built on them.
struct TestStores
{
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db =
        awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    std::shared_ptr<NetworkStatsDao> stats = std::make_shared<NetworkStatsDao>(db);
    std::shared_ptr<DevicesDao> devices = std::make_shared<DevicesDao>(db);
    std::shared_ptr<ScanHistoryDao> scans = std::make_shared<ScanHistoryDao>(db);

    // No command ever runs; the devices store may be replaced.
    HomeController controller(std::unique_ptr<WifiInfo> wifi, InterfaceAddressSource interfaces,
                              std::unique_ptr<NativeSpeedTestService> service,
                              std::shared_ptr<DevicesDao> devicesStore = nullptr)
    {
        HomeControllerDependencies deps;
        deps.wifiInfo = std::move(wifi);
        deps.commandRunner = std::make_shared<NoCommands>();
        deps.interfaceAddresses = std::move(interfaces);
        deps.nativeSpeedTestService = std::move(service);
        return HomeController(stats, devicesStore ? devicesStore : devices, scans, std::move(deps));
    }
};
