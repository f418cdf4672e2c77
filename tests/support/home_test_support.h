#pragma once

// A home controller for the dashboard's screens: the stores over a file of their own, a Wi-Fi source
// that answers from a table, a sweep that is answered from a table instead of run, and a speed test
// that publishes a script of status records instead of measuring. Nothing touches a network.
#include "app/view/shell_view.h"
#include "core/dashboard/connection_facts.h"
#include "core/i18n/i18n.h"
#include "core/platform/launcher.h"
#include "measurement_test_support.h"
#include "modules/home/home_page.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTimer>

#include <memory>
#include <utility>

class ScriptedSpeedService : public RecordingScanService
{
public:
    using RecordingScanService::RecordingScanService;

    // The records the next test publishes, in order; each test takes the next script.
    QList<QList<SpeedStatus>> scripts;
    int started = 0;
    // The next test ends only with a "done" or "error" record published by hand, as a real one does.
    // The test that sets it must publish that record.
    bool holdUntilEnd = false;

    QCoro::Task<> startTest() override
    {
        const QList<SpeedStatus> script = scripts.isEmpty() ? QList<SpeedStatus>{} : scripts.takeFirst();
        ++started;
        for (const SpeedStatus &status : script)
            emit speedUpdates(status);
        if (!std::exchange(holdUntilEnd, false))
            co_return;
        for (;;) {
            const SpeedStatus status = co_await qCoro(this, &NativeSpeedTestService::speedUpdates);
            if (status.status == QLatin1String("done") || status.status == QLatin1String("error"))
                co_return;
        }
    }

    // Publishes one record outside a test (a test that is still running, for pictures).
    void publish(const SpeedStatus &status) { emit speedUpdates(status); }
    void publishLoadedLatency(double milliseconds) { emit loadedLatencySampled(milliseconds); }
    void publishLatency(const LatencyReport &report) { emit latencyMeasured(report); }
};

// Answers every look-up at once with the facts set beforehand, then ends: names without a network.
class TableNameSource : public NameSource
{
public:
    QMap<QString, DeviceFacts> facts; // by address

    void start(const LookupRequest &request) override
    {
        QTimer::singleShot(0, this, [this, request] {
            for (const QHostAddress &target : request.targets) {
                if (facts.contains(target.toString()))
                    emit factsFound(target.toString(), facts.value(target.toString()));
            }
            emit finished();
        });
    }
    void stop() override {}
};

struct HomeTestRig
{
    TestStores stores;
    ScriptedSpeedService *service = nullptr;
    // What the devices' names are, as a name source would say them; empty: nothing is learned.
    TableNameSource *names = nullptr;
    std::shared_ptr<HomeController> controller;

    HomeTestRig()
    {
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("198.18.0.10");
        wifi->gateway = QStringLiteral("198.18.0.1");
        // Never contacted: the library is missing and the script replaces the test.
        auto scripted = std::make_unique<ScriptedSpeedService>(
            unreachableEndpoints(), QStringLiteral("/nonexistent/lanorix-test/libnetprobe.so"));
        service = scripted.get();
        HomeControllerDependencies deps;
        deps.wifiInfo = std::move(wifi);
        deps.defaultGateway = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        deps.interfaceAddresses = [] { return QList<InterfaceAddress>{}; };
        deps.nativeSpeedTestService = std::move(scripted);
        // Names come from a table: these addresses are not ours to probe.
        deps.nameSources = [this] {
            DeviceIdentities::Sources sources;
            auto table = std::make_unique<TableNameSource>();
            names = table.get();
            sources.push_back(std::move(table));
            return sources;
        };
        controller = std::make_shared<HomeController>(stores.history, stores.devices, std::move(deps));
    }

    // A whole test: starting, download, upload, done.
    static QList<SpeedStatus> successfulTest(double download, double upload, double ping)
    {
        return {SpeedStatus(QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0),
                SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 0.5, download, 0, ping),
                SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), 0.5, download, upload, ping),
                SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1, download, upload, ping)};
    }
    static QList<SpeedStatus> failedTest()
    {
        return {SpeedStatus(QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0),
                SpeedStatus(QStringLiteral("error"), QStringLiteral("idle"), 0, 0, 0, 0,
                            QStringLiteral("no route to the test server"))};
    }
};

// The dashboard as a route of the program's frame, over the given controller: the given connection
// facts, no update check, addresses opened through the given launcher.
inline AppRoute homeRoute(std::shared_ptr<HomeController> controller, std::shared_ptr<ConnectionFacts> facts,
                          Launcher &launcher)
{
    return {QStringLiteral("home"), [controller, facts, &launcher](const ViewContext &) {
                HomeServices services;
                services.connection = facts;
                services.automaticUpdates = [] { return false; };
                services.launcher = &launcher;
                return ShellView{I18n::t(QStringLiteral("lanorixTitle")),
                                 new HomePage(controller, std::move(services)),
                                 {}};
            }};
}
