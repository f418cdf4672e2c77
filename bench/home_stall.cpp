// How the user-interface thread fares with the dashboard on screen while the real library sweeps and
// then runs a 16-connection speed test on a test LAN of our own: the longest gap between event-loop
// turns (a 5 ms heartbeat) and the thread's CPU share, with the window at each of two sizes. The page
// is shown offscreen over a real home controller; the connection facts are fixed and no update check
// is made, so nothing leaves the test LAN. Prints "LABEL|VALUE" lines; never fails on a figure.
// Needs root (the test LAN).
//
//   home_stall NETPROBE_LIBRARY
#include "app/app_theme.h"
#include "app/view/app_shell.h"
#include "controllers/home_controller.h"
#include "core/bootstrap/bootstrap_data.h"
#include "core/dashboard/connection_facts.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/native/native_workers.h"
#include "home_test_support.h"
#include "private_home.h"
#include "recording_launcher.h"
#include "services/native_speed_test_service.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"
#include "test_lan.h"
#include "ui_thread_meter.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kServerHost = 30;
constexpr int kGatewayHost = 1;

// Runs the task in a nested event loop for at most `limitMs`; false when it had not finished by then.
// The state lives on as long as the task, so a task that ends after its time is harmless.
bool finishes(QCoro::Task<> task, int limitMs)
{
    struct State
    {
        QEventLoop loop;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto runner = [](QCoro::Task<> work, std::shared_ptr<State> shared) -> QCoro::Task<> {
        try {
            co_await std::move(work);
        } catch (...) {
            // A failed sweep or test still ends the stretch being measured.
        }
        shared->done = true;
        shared->loop.quit();
    };
    auto running = runner(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(limitMs, &state->loop, [loop = &state->loop] { loop->quit(); });
        state->loop.exec();
    }
    return state->done;
}

// Counts the widgets' paint events, to show the page was really drawn while it was measured.
class PaintCounter : public QObject
{
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void print(const QString &label, double value)
{
    std::printf("%s|%.1f\n", qPrintable(label), value);
    std::fflush(stdout);
}

std::shared_ptr<HomeController> realController(TestStores &stores, const QString &library)
{
    const QString server = TestLan::hostAddress(kServerHost);
    auto wifi = std::make_unique<TableWifiInfo>();
    wifi->ip = TestLan::hostAddress(10);
    wifi->gateway = TestLan::hostAddress(kGatewayHost);
    HomeControllerDependencies deps;
    deps.wifiInfo = std::move(wifi);
    deps.defaultGateway = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    deps.interfaceAddresses = [] { return QList<InterfaceAddress>{}; };
    deps.nativeSpeedTestService = std::make_unique<NativeSpeedTestService>(testLanEndpoints(server), library);
    // The figures are those of the sweep and the speed test; names are measured in bench/ui/device_names.
    deps.nameSources = [] { return DeviceIdentities::Sources{}; };
    return std::make_shared<HomeController>(stores.history, stores.devices, std::move(deps));
}

// The dashboard in the program's frame at one window size: a sweep, then a speed test. False when
// either did not end in time.
bool measureAt(QSize size, const QString &library)
{
    TestStores stores;
    std::shared_ptr<HomeController> controller = realController(stores, library);
    RecordingLauncher launcher;
    auto facts = std::make_shared<FixedConnectionFacts>(true, true);
    const QList<AppRoute> routes{homeRoute(controller, facts, launcher)};
    BootstrapData data;
    AppShell window(data, routes);
    window._handleViewChange(QStringLiteral("home"));
    window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        std::fprintf(stderr, "home_stall: the window was never shown\n");
    settle(1000); // the first frame, the histories' loading and the cards' first animations

    const QString prefix = QStringLiteral("home %1x%2 ").arg(size.width()).arg(size.height());
    bool ok = true;
    const auto stretch = [&](const QString &what, int limitMs, auto start) {
        if (!ok)
            return;
        PaintCounter paints;
        const UiThreadFigures figures = measureUiThread([&] { ok = finishes(start(), limitMs); });
        if (!ok) {
            std::fprintf(stderr, "home_stall: the %s did not end within %d ms\n", qPrintable(what), limitMs);
            return;
        }
        print(prefix + what + QStringLiteral(": longest UI stall, ms"), double(figures.longestStallMs));
        print(prefix + what + QStringLiteral(": UI thread CPU, % of one core"), figures.cpuPercent);
        // A machine busy elsewhere lengthens the stalls; the thread blocked off the CPU is ours.
        print(prefix + what + QStringLiteral(": longest UI sleep off the CPU, ms"), figures.longestAsleepMs);
        std::printf("home_stall: %s%s took %.1f s, %d widget paints; the longest stall ended at %.1f s, "
                    "%.0f ms of it on the CPU, %.0f ms waiting for one\n",
                    qPrintable(prefix), qPrintable(what), figures.wallSeconds, paints.count(),
                    double(figures.longestStallEndedAtMs) / 1000.0, figures.longestStallCpuMs,
                    figures.longestStallWaitMs);
        std::printf("home_stall: %s%s: the longest sleep off the CPU ended at %.1f s\n", qPrintable(prefix),
                    qPrintable(what), double(figures.longestAsleepEndedAtMs) / 1000.0);
        settle(1500); // notices and animations of the end, outside the next stretch
    };
    stretch(QStringLiteral("scan"), 60000, [&] { return controller->startDeviceScan(); });
    stretch(QStringLiteral("speed test"), 90000, [&] { return controller->startSpeedTest(); });
    if (const std::optional<NetworkStat> &result = controller->lastSpeedStat())
        std::printf("home_stall: %smeasured %.1f Mbps down, %.1f Mbps up, ping %.1f ms\n", qPrintable(prefix),
                    result->downloadSpeed, result->uploadSpeed, result->ping);
    std::printf("home_stall: %s%lld devices found\n", qPrintable(prefix),
                static_cast<long long>(controller->devices().size()));
    window.hide();
    controller->dispose();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    PrivateHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 2) {
        std::fprintf(stderr, "usage: home_stall NETPROBE_LIBRARY\n");
        return 2;
    }
    const QString library = QString::fromLocal8Bit(argv[1]);
    const QString unavailable = TestLan::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::fprintf(stderr, "home_stall: %s\n", qPrintable(unavailable));
        return 2;
    }
    OrvixStyle::loadFonts();
    I18n::catalogue().load(QStringLiteral("pt"));
    Theme::apply(AppTheme::appScheme(Brightness::Light));

    TestLan lan;
    TestLan::Options options;
    options.hosts = {kGatewayHost, 20, 254};
    options.httpHost = kServerHost;
    options.rate = QStringLiteral("100mbit");
    if (!lan.up(options)) {
        std::fprintf(stderr, "home_stall: %s\n", qPrintable(lan.error()));
        return 1;
    }
    NetnsScope inLan(lan.pcNamespace());
    if (!inLan.ok())
        return 1;

    bool ok = true;
    for (const QSize size : {QSize(1280, 800), QSize(880, 600)}) {
        if (!(ok = measureAt(size, library)))
            break;
    }
    // A sweep or test still running in the library ends before the LAN and the program go.
    NativeWorkers::stopAll(std::chrono::milliseconds(1500));
    return ok ? 0 : 1;
}
