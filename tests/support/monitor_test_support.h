#pragma once

// Pieces the monitoring tests share: a clock that moves only when told, and a notifier that keeps
// what it was asked to show.
#include "await_task.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/network_monitor.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/notifier.h"
#include "core/monitoring/presence_store.h"
#include "core/monitoring/schedule_clock.h"
#include "core/security/encryption_helper.h"
#include "core/settings/preferences_service.h"
#include "measurement_test_support.h"
#include "memory_secure_storage.h"

#include <QList>
#include <QSettings>
#include <QtConcurrent>

#include <chrono>
#include <optional>

class TestScheduleClock : public ScheduleClock
{
public:
    std::chrono::milliseconds now() const override { return m_now; }
    void wakeAt(std::chrono::milliseconds when) override { m_wake = when; }
    void stop() override { m_wake.reset(); }
    std::optional<std::chrono::milliseconds> wake() const { return m_wake; }

    // Moves the time on, waking the schedule at every time it asked for on the way.
    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds target = m_now + by;
        while (m_wake && *m_wake <= target) {
            m_now = std::max(m_now, *m_wake);
            m_wake.reset();
            emit due();
        }
        m_now = target;
    }

    // The time is set back, as a person or a time server may do.
    void setTimeBack(std::chrono::milliseconds by)
    {
        m_now -= by;
        emit setBack(by);
    }

private:
    // Some Saturday afternoon.
    std::chrono::milliseconds m_now{std::chrono::milliseconds(1772896500000)};
    std::optional<std::chrono::milliseconds> m_wake;
};

// What kinds of alert these were, in order.
inline QList<AlertKind> kinds(const QList<Alert> &alerts)
{
    QList<AlertKind> result;
    for (const Alert &alert : alerts)
        result << alert.kind;
    return result;
}

class RecordingNotifier : public Notifier
{
public:
    QList<Alert> shown;
    void notify(const Alert &alert) override { shown << alert; }
    // As a person clicking the alert.
    void click(const Alert &alert) { emit activated(alertScreen(alert.kind)); }
};

// A home controller on stores of its own with the monitor over it: a test clock, a recording
// notifier, settings in a preferences file of its own, and an internet that is always reachable.
// The PC is `localIp`, the gateway `gatewayIp`; sweeps and speed tests are the service's.
struct MonitorRig
{
    TestStores stores;
    TestScheduleClock *clock = nullptr;
    RecordingNotifier *notifier = nullptr;
    std::shared_ptr<HomeController> home;
    std::shared_ptr<MonitorSettingsController> settings;
    std::shared_ptr<ConnectivityController> connectivity;
    std::unique_ptr<NetworkMonitor> monitor;

    // `devices` makes the store of devices on the rig's database, when not the rig's own. Without
    // `nameSources` nothing is asked of the network for names.
    MonitorRig(std::unique_ptr<NativeSpeedTestService> service, const QString &localIp,
               const QString &gatewayIp,
               const std::function<std::shared_ptr<DevicesDao>(std::shared_ptr<AppDatabase>)> &devices = {},
               std::function<DeviceIdentities::Sources()> nameSources = {})
    {
        using namespace std::chrono_literals;
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = localIp;
        wifi->gateway = gatewayIp;
        HomeControllerDependencies deps = TestStores::dependencies(
            std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service),
            std::move(nameSources));
        deps.networkWatch = std::make_shared<NetworkWatch>(std::make_shared<PresenceStore>(stores.db));
        home = std::make_shared<HomeController>(stores.history, devices ? devices(stores.db) : stores.devices,
                                                std::move(deps));

        auto preferences = std::make_shared<PreferencesService>(
            std::make_unique<QSettings>(stores.dir.filePath(QStringLiteral("preferences.ini")),
                                        QSettings::IniFormat),
            std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>()));
        settings = std::make_shared<MonitorSettingsController>(preferences);
        connectivity = std::make_shared<ConnectivityController>(
            QStringLiteral("probe.test"), 10s, 3s, nullptr,
            [](const QString &) { return QtFuture::makeReadyFuture(true); });
        connectivity->initialize();

        MonitorDependencies monitorDeps;
        auto testClock = std::make_unique<TestScheduleClock>();
        clock = testClock.get();
        auto recording = std::make_unique<RecordingNotifier>();
        notifier = recording.get();
        monitorDeps.clock = std::move(testClock);
        monitorDeps.notifier = std::move(recording);
        monitorDeps.networkUsable = [] { return true; };
        monitorDeps.randomOffset = [](qint64) { return qint64(0); };
        monitor = std::make_unique<NetworkMonitor>(settings, home, connectivity, std::move(monitorDeps));
        awaitTask(monitor->start());
    }
    ~MonitorRig()
    {
        monitor->dispose();
        connectivity->dispose();
        home->dispose();
    }

    NetworkWatch &watch() { return *monitor->watch(); }
    // One scan; the alerts it gave.
    QList<Alert> scan()
    {
        notifier->shown.clear();
        awaitTask(home->startDeviceScan(), 20000);
        return notifier->shown;
    }
    void change(const std::function<void(MonitorSettings &)> &edit)
    {
        MonitorSettings changed = settings->settings();
        edit(changed);
        awaitTask(settings->update(changed));
    }
};
