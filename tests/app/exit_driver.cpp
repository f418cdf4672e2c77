// A program that does what the real one does when its window closes while native work runs: it
// starts a device scan or a speed test with the real library, closes its window while that runs,
// and ends the way main() ends. Run by tst_clean_exit inside a test LAN; never on its own.
//
//   exit_driver scan|speedtest NETPROBE_LIBRARY SERVER_ADDRESS PC_ADDRESS
#include "controllers/home_controller.h"
#include "core/native/native_workers.h"
#include "measurement_test_support.h"
#include "services/native_speed_test_service.h"

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

// The scan or test still in flight when the window closes is abandoned on purpose: its suspended
// coroutine frames are never resumed once the workers stop, and the process ends. Under the leak
// checker that is reported as a leak, which says nothing about this program's exit, so this one
// process does not check for leaks (the leak checker reads this hook; other builds ignore it).
extern "C" const char *__lsan_default_options();
extern "C" const char *__lsan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 5)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString library = QString::fromLocal8Bit(argv[2]);
    const QString server = QString::fromLocal8Bit(argv[3]);

    TestStores stores;
    auto wifi = std::make_unique<TableWifiInfo>();
    wifi->ip = QString::fromLocal8Bit(argv[4]);
    auto service = std::make_unique<NativeSpeedTestService>(testLanEndpoints(server), library);
    HomeController controller = stores.controller(
        std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service));

    QWidget window;
    window.resize(400, 300);
    window.show();

    // The work starts; the window closes while it runs (a sweep runs about 2 s, a test 30 s).
    QCoro::Task<> work =
        mode == QLatin1String("scan") ? controller.startDeviceScan() : controller.startSpeedTest();
    QTimer::singleShot(mode == QLatin1String("scan") ? 300 : 3000, &window, [&window] {
        std::printf("closing %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        window.close();
    });
    const int code = QApplication::exec();
    // What main() does after its event loop: end the native work before anything is destroyed.
    const bool ended = NativeWorkers::stopAll(std::chrono::milliseconds(1500));
    std::printf("workers %s\n", ended ? "ended" : "still running");
    std::fflush(stdout);
    return code;
}
