// Weeks of checks in an hour: the monitor over the home controller with the real library on a test LAN
// of its own, its schedule starting many device scans (with name lookups, each compared with the last,
// one device leaving and coming back now and then) and many speed tests between them, each result
// stored in a real history file. After every scan and test it samples the open file descriptors, the
// threads and the resident memory. Once the warm-up is over, each must stay flat: no more descriptors or
// threads than the warm-up needed, resident memory within the allowed drift of where the warm-up left
// it. Prints what it saw; exits 1 when something grew, a scan or test failed, or an alert came that
// should not have. Needs root (the test LAN).
//
//   lanorix_soak NETPROBE_LIBRARY [--sweeps N] [--speed-tests N] [--window-ms N] [--drift-mb N]
#include "await_task.h"
#include "controllers/home_controller.h"
#include "measurement_test_support.h"
#include "monitor_test_support.h"
#include "services/native_speed_test_service.h"
#include "soak_figures.h"
#include "test_lan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {

// Scans and tests fail loudly; the library's and the controller's chatter stays out of the figures.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if ((type == QtDebugMsg || type == QtInfoMsg) && qEnvironmentVariableIsEmpty("SOAK_VERBOSE"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct Plan
{
    int sweeps = 1000;
    int speedTests = 100;
    int windowMs = 1000;
    double driftMb = 5;
};

std::optional<Plan> readPlan(const QCoreApplication &app, QString *library)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("library"), QStringLiteral("the native library to load"));
    const QCommandLineOption sweeps(QStringLiteral("sweeps"), QStringLiteral("device scans"),
                                    QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption tests(QStringLiteral("speed-tests"), QStringLiteral("speed tests"),
                                   QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption window(QStringLiteral("window-ms"), QStringLiteral("each transfer's length"),
                                    QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption drift(QStringLiteral("drift-mb"),
                                   QStringLiteral("allowed growth of resident memory"), QStringLiteral("MB"),
                                   QStringLiteral("5"));
    parser.addOptions({sweeps, tests, window, drift});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return std::nullopt;
    *library = parser.positionalArguments().constFirst();
    Plan plan;
    bool ok[4] = {};
    plan.sweeps = parser.value(sweeps).toInt(&ok[0]);
    plan.speedTests = parser.value(tests).toInt(&ok[1]);
    plan.windowMs = parser.value(window).toInt(&ok[2]);
    plan.driftMb = parser.value(drift).toDouble(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || plan.sweeps < 1 || plan.speedTests < 0 || plan.windowMs < 100)
        return std::nullopt;
    return plan;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QString library;
    const std::optional<Plan> plan = readPlan(app, &library);
    if (!plan) {
        std::fprintf(stderr, "usage: lanorix_soak NETPROBE_LIBRARY [--sweeps N>0] [--speed-tests N] "
                             "[--window-ms N>=100] [--drift-mb N]\n");
        return 2;
    }
    const QString unavailable = TestLan::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::fprintf(stderr, "lanorix_soak: %s\n", qPrintable(unavailable));
        return 77;
    }

    TestLan lan;
    TestLan::Options options;
    options.hosts = {1, 20, 254};
    options.slowHosts = {7};
    options.lossyHosts = {40};
    options.httpHost = 30;
    options.rate = QStringLiteral("100mbit");
    if (!lan.up(options)) {
        std::fprintf(stderr, "lanorix_soak: %s\n", qPrintable(lan.error()));
        return 1;
    }
    NetnsScope inLan(lan.pcNamespace());
    if (!inLan.ok())
        return 1;
    qInstallMessageHandler(quietMessages);

    const QString server = TestLan::hostAddress(30);
    auto service = std::make_unique<NativeSpeedTestService>(testLanEndpoints(server), library);
    SpeedTestTiming timing;
    timing.transferWindow = std::chrono::milliseconds(plan->windowMs);
    service->setTiming(timing);
    NativeSpeedTestService *speedService = service.get();
    // The monitor over the home controller, as when checks run on their own: scans come from its
    // schedule on a clock moved five minutes at a time, each compared with the last and its devices'
    // presence stored; names are asked the way the program asks them, on this LAN only.
    MonitorRig rig(std::move(service), lan.pcAddress(), TestLan::hostAddress(1), {},
                   [] { return DeviceIdentities::networkSources(); });
    HomeController &controller = *rig.home;
    // Every test counts as slow: over the whole run that is one alert, after the third test.
    rig.change([](MonitorSettings &settings) {
        settings.scanEveryMinutes = 5;
        settings.alertSlowSpeed = true;
        settings.slowDownloadMbps = 100000;
        settings.slowTestsInARow = 3;
    });
    int compared = 0;
    QObject::connect(&rig.watch(), &NetworkWatch::scanCompared, &controller, [&] { ++compared; });

    QString lastError;
    QObject::connect(speedService, &NativeSpeedTestService::speedUpdates, &controller,
                     [&](const SpeedStatus &status) {
                         if (status.error)
                             lastError = status.error.value_or(QString());
                     });

    // Host 20 leaves for one scan now and then and comes back: its session closes and a new one opens,
    // and being known it is never announced again.
    const int churnHost = 20;
    const int churnEvery = 25;
    // One speed test after every `every` scans, the first within the warm-up.
    const int every = plan->speedTests > 0 ? std::max(1, plan->sweeps / plan->speedTests) : 0;
    const int warmUpSweeps = std::max(every > 0 ? every : 1, plan->sweeps / 10);
    SoakFigures figures;
    int sweepsDone = 0, testsDone = 0, failures = 0;
    QMap<AlertKind, int> alerts;
    int newDevicesAfterFirst = 0;
    QElapsedTimer clock;
    clock.start();
    for (int sweep = 0; sweep < plan->sweeps; ++sweep) {
        const bool away = sweep > 0 && sweep % churnEvery == 0;
        if (away && !lan.removeHost(churnHost)) {
            std::fprintf(stderr, "lanorix_soak: %s\n", qPrintable(lan.error()));
            return 1;
        }
        rig.notifier->shown.clear();
        const int before = compared;
        rig.clock->advance(std::chrono::minutes(5));
        const bool ended =
            QTest::qWaitFor([&] { return compared > before && !rig.monitor->isBusy(); }, 120000);
        ++sweepsDone;
        const qsizetype expected = away ? 6 : 7; // hosts 1, 7, 20, 30, 40, 254 and the PC itself
        if (!ended || controller.devices().size() != expected) {
            ++failures;
            QStringList found;
            for (const DeviceModel &device : controller.devices())
                found << device.ip;
            std::fprintf(stderr, "scan %d %s %lld devices, not %lld: %s\n", sweep + 1,
                         ended ? "found" : "did not end in time;",
                         static_cast<long long>(controller.devices().size()),
                         static_cast<long long>(expected), qPrintable(found.join(QLatin1Char(' '))));
        }
        if (away && !lan.addHost(churnHost)) {
            std::fprintf(stderr, "lanorix_soak: %s\n", qPrintable(lan.error()));
            return 1;
        }
        if (every > 0 && testsDone < plan->speedTests && (sweep + 1) % every == 0) {
            lastError.clear();
            awaitTask(controller.startSpeedTest(), 120000);
            ++testsDone;
            const std::optional<SpeedStatus> status = controller.speedStatus();
            if (!status || status->status != QLatin1String("done")) {
                ++failures;
                std::fprintf(stderr, "speed test %d did not complete: %s\n", testsDone,
                             qPrintable(lastError));
            }
        }
        for (const Alert &alert : std::as_const(rig.notifier->shown)) {
            ++alerts[alert.kind];
            if (alert.kind == AlertKind::NewDevices && sweep > 0)
                ++newDevicesAfterFirst;
        }
        figures.add(ProcessSample::read(), sweep + 1 <= warmUpSweeps);
        if ((sweep + 1) % 50 == 0 || sweep + 1 == plan->sweeps) {
            const ProcessSample &s = figures.last();
            std::printf("soak %5d scans %4d tests %6.0f s  fds %lld threads %lld rss %.1f MB\n", sweepsDone,
                        testsDone, clock.elapsed() / 1000.0, static_cast<long long>(s.fds),
                        static_cast<long long>(s.threads), s.rssKb / 1024.0);
            std::fflush(stdout);
        }
    }

    const SoakVerdict verdict = figures.verdict(plan->driftMb);
    std::printf("%s", qPrintable(verdict.report));
    std::printf("soak: %d scans and %d speed tests in %.0f s, %d failed\n", sweepsDone, testsDone,
                clock.elapsed() / 1000.0, failures);
    // A known device coming back is not news, and a speed that stays low is told once.
    const int slowAlertsExpected = testsDone >= 3 ? 1 : 0;
    std::printf(
        "soak: alerts: new devices %d (after the first scan %d, expected 0), slow speed %d (expected %d), "
        "recovered %d (expected 0), gateway changed %d, duplicate address %d\n",
        alerts.value(AlertKind::NewDevices), newDevicesAfterFirst, alerts.value(AlertKind::SlowSpeed),
        slowAlertsExpected, alerts.value(AlertKind::SpeedRecovered), alerts.value(AlertKind::GatewayChanged),
        alerts.value(AlertKind::DuplicateAddress));
    const bool alertsRight =
        newDevicesAfterFirst == 0 && alerts.value(AlertKind::SlowSpeed) == slowAlertsExpected &&
        alerts.value(AlertKind::SpeedRecovered) == 0 && alerts.value(AlertKind::GatewayChanged) == 0 &&
        alerts.value(AlertKind::DuplicateAddress) == 0;
    return verdict.flat && failures == 0 && alertsRight ? 0 : 1;
}
