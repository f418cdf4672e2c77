#pragma once

// Pieces the home controller tests share: the stores over a history file of their own, a Wi-Fi
// source that answers from a table, and a measurement service whose sweep is recorded instead of run.
#include "await_task.h"
#include "controllers/home_controller.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/platform/wifi_info.h"
#include "services/native_speed_test_service.h"

#include <QObject>
#include <QTemporaryDir>

#include <optional>

class TableWifiInfo : public WifiInfo
{
public:
    std::optional<QString> ip;
    std::optional<QString> gateway;
    bool fail = false;

    // Copies: co_return moves from a member, and a second scan would find it empty.
    QCoro::Task<std::optional<QString>> wifiIP() override
    {
        if (fail)
            throw std::runtime_error("wifi component failed");
        std::optional<QString> answer = ip;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> wifiGatewayIP() override
    {
        std::optional<QString> answer = gateway;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> wifiBSSID() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiBroadcast() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiIPv6() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiName() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> wifiSubmask() override { co_return std::nullopt; }
};

// The speed-test files the test LAN's nginx serves (scripts/testlan) on `server`, which is also the
// latency target.
inline SpeedTestEndpoints testLanEndpoints(const QString &server, int port = 80, int connections = 16)
{
    return {server,     port, server, port, QStringLiteral("/1GB.zip"), QStringLiteral("/upload.php"),
            connections};
}

// Where nobody answers: for services whose tests script every record and never connect.
inline SpeedTestEndpoints unreachableEndpoints()
{
    return testLanEndpoints(QStringLiteral("127.0.0.1"), 9);
}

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

// The three stores over a history file in a temporary folder, and home controllers built on them.
struct TestStores
{
    TestStores() = default;
    // The stores over a database file elsewhere (on a small disk, say).
    explicit TestStores(const QString &databasePath) : db(awaitTask(AppDatabase::open(databasePath))) {}

    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db =
        awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    std::shared_ptr<NetworkStatsDao> stats = std::make_shared<NetworkStatsDao>(db);
    std::shared_ptr<DevicesDao> devices = std::make_shared<DevicesDao>(db);
    std::shared_ptr<ScanHistoryDao> scans = std::make_shared<ScanHistoryDao>(db);
    std::shared_ptr<HistoryStore> history = std::make_shared<HistoryStore>(stats, scans, db);

    // The platform knows no gateway and no command ever runs; the devices store may be replaced.
    // Names are asked of the given sources only (none by default): these addresses are not ours.
    static HomeControllerDependencies
    dependencies(std::unique_ptr<WifiInfo> wifi, InterfaceAddressSource interfaces,
                 std::unique_ptr<NativeSpeedTestService> service,
                 std::function<DeviceIdentities::Sources()> nameSources = {})
    {
        HomeControllerDependencies deps;
        deps.wifiInfo = std::move(wifi);
        deps.defaultGateway = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        deps.interfaceAddresses = std::move(interfaces);
        deps.nativeSpeedTestService = std::move(service);
        deps.nameSources = nameSources ? nameSources : [] { return DeviceIdentities::Sources{}; };
        return deps;
    }

    HomeController controller(std::unique_ptr<WifiInfo> wifi, InterfaceAddressSource interfaces,
                              std::unique_ptr<NativeSpeedTestService> service,
                              std::shared_ptr<DevicesDao> devicesStore = nullptr,
                              std::function<DeviceIdentities::Sources()> nameSources = {})
    {
        return HomeController(
            history, devicesStore ? devicesStore : devices,
            dependencies(std::move(wifi), std::move(interfaces), std::move(service), std::move(nameSources)));
    }
};
