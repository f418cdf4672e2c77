/*
 * Drives the scheduled and manual checks through HomeController and turns their results into
 * notifications. The constructor fills empty dependencies with real ones and gives CheckSchedule
 * callbacks that start checks and ask whether one runs or the network is up; each settings change
 * resets its periods. Scan changes from NetworkWatch wait in m_unsentScan until the home
 * controller has stopped scanning, then go out; finished speed tests go through SlowSpeedRule.
 * After dispose() every handler returns early and the schedule has zero periods.
 */
#include "core/monitoring/network_monitor.h"

#include "core/utils/date_helper.h"

#include "controllers/home_controller.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/identity/identity_rules.h"
#include "core/monitoring/desktop_notifier.h"
#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/schedule_clock.h"
#include "core/platform/interface_addresses.h"
#include "core/utils/failure_text.h"
#include "services/native_speed_test_service.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace {

// The network counts as usable when some interface has a non-loopback IPv4 address; IPv6 or
// loopback alone do not.
bool anyUsableAddress()
{
    const QList<InterfaceAddress> addresses = systemInterfaceAddresses();
    return std::any_of(addresses.cbegin(), addresses.cend(),
                       [](const InterfaceAddress &address) { return address.isIPv4 && !address.isLoopback; });
}

// A missing or invalid time gives nullopt, so resumeFrom treats that check as never run.
std::optional<std::chrono::milliseconds> sinceEpoch(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return std::nullopt;
    return std::chrono::milliseconds(time->toMSecsSinceEpoch());
}

} // namespace

NetworkMonitor::NetworkMonitor(std::shared_ptr<MonitorSettingsController> settings,
                               std::shared_ptr<HomeController> home,
                               std::shared_ptr<ConnectivityController> connectivity,
                               MonitorDependencies dependencies, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_home(std::move(home)),
      m_connectivity(std::move(connectivity)), m_clock(std::move(dependencies.clock)),
      m_notifier(std::move(dependencies.notifier)), m_namer(std::move(dependencies.namer))
{
    if (!m_clock)
        m_clock = std::make_unique<SystemScheduleClock>();
    if (!m_notifier)
        m_notifier = std::make_unique<DesktopNotifier>();
    if (!m_namer)
        m_namer = [this](const SeenDevice &device) { return nameOf(device); };

    ScheduledChecks checks;
    checks.busy = [this] { return isBusy(); };
    checks.networkUsable = dependencies.networkUsable ? dependencies.networkUsable : anyUsableAddress;
    // An online state that is not known yet counts as not reachable.
    checks.internetReachable = [this] {
        return m_connectivity && m_connectivity->isOnline().value_or(false);
    };
    checks.startScan = [this] { runScan(); };
    checks.startSpeedTest = [this] { runSpeedTest(); };
    checks.randomOffset = std::move(dependencies.randomOffset);
    m_schedule = std::make_unique<CheckSchedule>(m_clock.get(), std::move(checks));

    connect(m_settings.get(), &MonitorSettingsController::changed, this, &NetworkMonitor::applySettings);
    connect(m_home.get(), &HomeController::changed, this, &NetworkMonitor::onHomeChanged);
    connect(&m_home->nativeSpeedTestService(), &NativeSpeedTestService::speedUpdates, this,
            &NetworkMonitor::onSpeedStatus);
    // Without a watch no scan alerts arrive; speed alerts still do.
    if (NetworkWatch *scans = watch())
        connect(scans, &NetworkWatch::scanCompared, this, &NetworkMonitor::onScanCompared);
}

NetworkMonitor::~NetworkMonitor()
{
    // The schedule before its clock.
    m_schedule.reset();
}

NetworkWatch *NetworkMonitor::watch() const
{
    return m_home->networkWatch();
}

QCoro::Task<> NetworkMonitor::start()
{
    const QPointer<NetworkMonitor> self(this);
    applySettings();
    // While it waits the monitor may be destroyed or disposed, and either ends start here.
    co_await m_home->fetchLastActivity(); // the dashboard loads its histories itself
    if (!self || m_disposed)
        co_return;
    std::optional<QDateTime> lastTest;
    // The last speed test's date is parsed from its text; a date that does not parse becomes
    // invalid and then nullopt.
    if (m_home->lastSpeedStat())
        lastTest = DateHelper::parse(m_home->lastSpeedStat()->date);
    m_schedule->resumeFrom(sinceEpoch(m_home->lastScanTime()), sinceEpoch(lastTest));
}

void NetworkMonitor::applySettings()
{
    if (m_disposed)
        return;
    const MonitorSettings &settings = m_settings->settings();
    // A zero from the settings passes through as a zero period, the schedule's value for a check
    // that is off.
    m_schedule->setPeriods(std::chrono::minutes(settings.scanEveryMinutes),
                           std::chrono::hours(settings.speedTestEveryHours));
}

bool NetworkMonitor::isBusy() const
{
    // Busy while either a scan or a speed test runs; the schedule, scanNow and testNow all ask
    // this.
    return m_home->isScanning() || m_home->nativeSpeedTestService().isRunning();
}

void NetworkMonitor::scanNow()
{
    if (!m_disposed && !isBusy())
        runScan();
}

void NetworkMonitor::testNow()
{
    if (!m_disposed && !isBusy())
        runSpeedTest();
}

// Failures are logged and not thrown, since the schedule's callback starts this task without
// awaiting it.
QCoro::Task<> NetworkMonitor::runScan()
{
    try {
        co_await m_home->startDeviceScan();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Scheduled scan error: ") + currentFailureText();
    }
}

QCoro::Task<> NetworkMonitor::runSpeedTest()
{
    // The controller catches its own failures; the result arrives as status records.
    co_await m_home->startSpeedTest();
}

// Replaces any changes not yet sent, then checks at once in case scanning has already ended.
void NetworkMonitor::onScanCompared(const ScanChanges &changes)
{
    m_unsentScan = changes;
    onHomeChanged();
}

void NetworkMonitor::onHomeChanged()
{
    if (m_disposed)
        return;
    // Sent once the scan has ended, when the devices have their names.
    if (m_unsentScan && !m_home->isScanning()) {
        // std::exchange empties m_unsentScan before sending, so a later changed() cannot send the
        // same changes twice.
        ScanChanges changes = *std::exchange(m_unsentScan, std::nullopt);
        // On a first scan every device would be new; only the new-device list is cleared, so
        // gateway and duplicate alerts still go out.
        if (changes.firstScan)
            changes.newDevices.clear();
        send(scanAlerts(changes, m_settings->settings(), m_namer));
    }
    // Tells the schedule nothing runs, so a check that has come due can start.
    if (!isBusy())
        m_schedule->checksIdle();
}

void NetworkMonitor::onSpeedStatus(const SpeedStatus &status)
{
    // Only a record whose status is "done" counts; other records are ignored.
    if (m_disposed || status.status != QLatin1String("done"))
        return;
    const MonitorSettings &settings = m_settings->settings();
    // Limits are read from the current settings on every result, so a change applies to the next
    // test; the streak itself lives in m_speedRule across tests.
    const SpeedLimits limits{settings.slowDownloadMbps, settings.slowUploadMbps, settings.slowTestsInARow};
    const SlowSpeedRule::Event event = m_speedRule.observe(limits, status.download, status.upload);
    if (const std::optional<Alert> alert = speedAlert(event, settings, status.download, status.upload))
        send({*alert});
}

void NetworkMonitor::send(const QList<Alert> &alerts)
{
    for (const Alert &alert : alerts)
        m_notifier->notify(alert);
}

QString NetworkMonitor::nameOf(const SeenDevice &device) const
{
    // The best name the network or its owner gave it, else what the scan called it.
    if (const std::optional<DeviceIdentity> identity = m_home->identities().identityOf(device.ip);
        identity && macKey(identity->mac) == device.mac) {
        if (const QString name = IdentityRules::bestName(*identity); !name.isEmpty())
            return name;
    }
    // The first device list entry with the same address and hardware address wins, even with an
    // empty name, which the alerts treat as no name.
    for (const DeviceModel &known : m_home->devices()) {
        if (known.ip == device.ip && macKey(known.mac) == device.mac)
            return known.name;
    }
    return {};
}

void NetworkMonitor::dispose()
{
    // The flag is set first so that handlers arriving later return early; zero periods stop the
    // schedule as the settings' off does.
    m_disposed = true;
    m_unsentScan.reset();
    m_schedule->setPeriods(std::chrono::minutes(0), std::chrono::hours(0));
}
