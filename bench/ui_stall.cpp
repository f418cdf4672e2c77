// How the user-interface thread fares while the real library sweeps and measures on a test LAN of
// our own: the longest gap between event-loop turns (a 5 ms heartbeat) and the thread's CPU time.
// Prints one line per run; never fails on a figure. Needs root (the test LAN).
//
//   ui_stall NETPROBE_LIBRARY
#include "await_task.h"
#include "controllers/home_controller.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "measurement_test_support.h"
#include "services/native_speed_test_service.h"
#include "test_lan.h"
#include "ui_thread_meter.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

namespace {

template <typename Work> void measure(const char *what, Work work)
{
    const UiThreadFigures figures = measureUiThread(work);
    std::printf("ui-stall %-10s longest_stall_ms=%lld ui_thread_cpu_percent=%.1f wall_s=%.1f\n", what,
                static_cast<long long>(figures.longestStallMs), figures.cpuPercent, figures.wallSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_stall NETPROBE_LIBRARY\n");
        return 2;
    }
    const QString library = QString::fromLocal8Bit(argv[1]);
    const QString unavailable = TestLan::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::fprintf(stderr, "ui_stall: %s\n", qPrintable(unavailable));
        return 2;
    }
    TestLan lan;
    TestLan::Options options;
    options.hosts = {1, 20, 254};
    options.httpHost = 30;
    options.rate = QStringLiteral("100mbit");
    if (!lan.up(options)) {
        std::fprintf(stderr, "ui_stall: %s\n", qPrintable(lan.error()));
        return 1;
    }
    NetnsScope inLan(lan.pcNamespace());
    if (!inLan.ok())
        return 1;

    TestStores stores;
    const QString server = TestLan::hostAddress(30);
    auto service = std::make_unique<NativeSpeedTestService>(testLanEndpoints(server), library);
    auto wifi = std::make_unique<TableWifiInfo>();
    wifi->ip = lan.pcAddress();
    HomeController controller = stores.controller(
        std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service));

    measure("scan", [&] { awaitTask(controller.startDeviceScan(), 60000); });
    measure("speedtest", [&] { awaitTask(controller.startSpeedTest(), 120000); });
    return 0;
}
