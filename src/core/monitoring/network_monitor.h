#pragma once

#include "core/monitoring/check_schedule.h"
#include "core/monitoring/monitor_alerts.h"
#include "core/monitoring/notifier.h"
#include "core/monitoring/schedule_clock.h"
#include "core/monitoring/slow_speed_rule.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ConnectivityController;
class HomeController;
class MonitorSettingsController;
class NetworkWatch;
struct SpeedStatus;

// What the monitor may be given instead of the real thing (tests use it).
struct MonitorDependencies
{
    std::unique_ptr<ScheduleClock> clock;             // empty: the wall clock
    std::unique_ptr<Notifier> notifier;               // empty: the desktop's notification service
    std::function<bool()> networkUsable;              // empty: a running interface has an IPv4 address
    std::function<qint64(qint64 bound)> randomOffset; // empty: at random
    DeviceNamer namer;                                // empty: the name the last scan gave the device
};

// Makes the program a monitor: runs the scheduled checks, hears what each scan changed and how each
// speed test went, and turns that into alerts as the settings ask. Scan alerts go out once the scan
// has ended; the first scan ever (nothing stored before it) sets what is known and alerts no new
// device. Lives on the UI thread.
class NetworkMonitor : public QObject
{
    Q_OBJECT

public:
    NetworkMonitor(std::shared_ptr<MonitorSettingsController> settings, std::shared_ptr<HomeController> home,
                   std::shared_ptr<ConnectivityController> connectivity,
                   MonitorDependencies dependencies = {}, QObject *parent = nullptr);
    ~NetworkMonitor() override;

    MonitorSettingsController &settings() const { return *m_settings; }
    // Null when the home controller compares no scans.
    NetworkWatch *watch() const;
    Notifier &notifier() const { return *m_notifier; }

    // Starts the schedule as the settings say, each check a period after it last ran.
    QCoro::Task<> start();
    // A scan or a speed test at once, unless a check runs.
    void scanNow();
    void testNow();
    bool isBusy() const;
    // Stops the schedule; nothing more starts or is sent.
    void dispose();

private:
    void applySettings();
    void onScanCompared(const ScanChanges &changes);
    void onHomeChanged();
    void onSpeedStatus(const SpeedStatus &status);
    void send(const QList<Alert> &alerts);
    QCoro::Task<> runScan();
    QCoro::Task<> runSpeedTest();
    QString nameOf(const SeenDevice &device) const;

    std::shared_ptr<MonitorSettingsController> m_settings;
    std::shared_ptr<HomeController> m_home;
    std::shared_ptr<ConnectivityController> m_connectivity;
    std::unique_ptr<ScheduleClock> m_clock;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<CheckSchedule> m_schedule;
    DeviceNamer m_namer;
    SlowSpeedRule m_speedRule;
    std::optional<ScanChanges> m_unsentScan; // compared, waiting for the scan to end
    bool m_disposed = false;
};
