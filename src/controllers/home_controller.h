#pragma once

#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"
#include "core/identity/device_identities.h"
#include "core/latency/latency_statistics.h"
#include "core/models/device_model.h"
#include "core/models/speed_status.h"
#include "core/platform/gateway_lookup.h"
#include "core/platform/interface_addresses.h"
#include "core/platform/wifi_info.h"

#include "core/utils/observable_controller.h"
#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DevicesDao;
class HistoryStore;
class MobileSpeedTestService;
class NativeSpeedTestService;
class NetworkWatch;

// What the home controller asks of the platform and the measurement service. Empty members take
// the real ones; tests hand in their own.
struct HomeControllerDependencies
{
    std::unique_ptr<WifiInfo> wifiInfo;                             // createPlatformWifiInfo()
    GatewaySource defaultGateway;                                   // GatewayLookup, ProcessCommandRunner
    InterfaceAddressSource interfaceAddresses;                      // systemInterfaceAddresses
    std::unique_ptr<NativeSpeedTestService> nativeSpeedTestService; // the build settings' endpoints
    // How devices' names are learned after a sweep: DeviceIdentities::networkSources(). Tests give
    // their own, or none, so that nothing is asked on a network that is not theirs.
    std::function<DeviceIdentities::Sources()> nameSources;
    // Records every sweep that found devices before they are stored, and tells its changes once the
    // devices and the scan are stored; none: nothing compares scans.
    std::shared_ptr<NetworkWatch> networkWatch;
};

// The dashboard's state and its two actions: the device scan (find the PC's address and gateway,
// sweep the /24, name and store the devices, record the scan) and the speed test (follow the
// service's status records, store the finished result), both stored through the history store. Also
// loads the newest of the histories the dashboard shows, and loads them again when the store loses
// records (a deletion on the history screen, a trim, the reset). Observable: every change is followed
// by changed(). Lives on the UI thread.
class HomeController : public ObservableController
{
    Q_OBJECT

public:
    static constexpr int historyLimit = 30;

    HomeController(std::shared_ptr<HistoryStore> history, std::shared_ptr<DevicesDao> devicesDao,
                   QObject *parent = nullptr);
    HomeController(std::shared_ptr<HistoryStore> history, std::shared_ptr<DevicesDao> devicesDao,
                   HomeControllerDependencies dependencies, QObject *parent = nullptr);
    ~HomeController() override;

    // Completes when the scan, its storing and the flag reset are done. A failure of the Wi-Fi
    // information reaches the caller (after the flag reset); so does a ScanFailure when the sweep got
    // no answer at all, or when storing a device or the scan row failed (the devices stay listed).
    // The caller must not start a second scan while isScanning().
    QCoro::Task<> startDeviceScan();
    // Completes when the speed test has ended and its result is stored; the status records arrive in
    // speedStatus(). The "done" record shows only once the result is stored; a result that cannot be
    // stored ends as an "error" record with speedResultNotStored() set.
    QCoro::Task<> startSpeedTest();
    // Reload the dashboard data; never fail (failures are logged, the old data kept).
    QCoro::Task<> fetchLastActivities();
    // Only the last test and the last scan (two rows), as the schedule needs them at start-up.
    QCoro::Task<> fetchLastActivity();
    QCoro::Task<> fetchSpeedHistory();
    QCoro::Task<> fetchScanHistory();
    // Ends the subscription and the services; no notification follows.
    void dispose() override;

    NativeSpeedTestService &nativeSpeedTestService() const { return *m_nativeSpeedTestService; }
    // Names, makers and kinds of the devices of the current or last scan, and their owners' names.
    DeviceIdentities &identities() const { return *m_identities; }
    // What changed since the scan before; null when nothing compares scans.
    NetworkWatch *networkWatch() const { return m_networkWatch.get(); }

    // The latest status record of the speed test; absent before the first.
    const std::optional<SpeedStatus> &speedStatus() const { return m_speedStatus; }
    // Every latency figure of the last test that ended well; absent from the start of a test.
    const std::optional<LatencyReport> &latencyReport() const { return m_latencyReport; }
    // The last latency sample that succeeded while a transfer ran, with the phase it was taken in.
    const std::optional<LoadedLatency> &loadedLatency() const { return m_loadedLatency; }
    // The devices of the current or last scan, in the order found.
    const QList<DeviceModel> &devices() const { return m_devices; }
    bool isScanning() const { return m_isScanning; }
    double scanProgress() const { return m_scanProgress; } // 0..1
    // The last test measured, but storing its result failed (its error record says why).
    bool speedResultNotStored() const { return m_speedResultNotStored; }
    // Why the last speed test could not be started; never cleared.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The PC's address and the gateway the last scan used.
    const std::optional<QString> &localIp() const { return m_localIp; }
    const std::optional<QString> &gatewayIp() const { return m_gatewayIp; }
    const std::optional<NetworkStat> &lastSpeedStat() const { return m_lastSpeedStat; }
    const std::optional<QDateTime> &lastScanTime() const { return m_lastScanTime; }
    // Up to 30 newest stored results and scans, oldest first.
    const QList<NetworkStat> &speedHistory() const { return m_speedHistory; }
    const QList<ScanHistory> &scanHistory() const { return m_scanHistory; }

protected:
    QCoro::Task<> _discoverDevices(QString localIp, std::optional<QString> gatewayIp);
    QCoro::Task<std::optional<QString>> _getWindowsGatewayIP();
    static QString _getDeviceName(const QString &ip, const QString &localIp,
                                  const std::optional<QString> &gatewayIp);
    void _subscribeToNativeSpeedEvents();
    void _onSpeedStatus(const SpeedStatus &status);
    void _subscribeToLatencyEvents();
    QCoro::Task<> _saveSpeedTestResult(SpeedStatus status);

private:
    // "a.b.c.1" for a four-part address.
    static std::optional<QString> derivedGateway(const QString &localIp);
    // The first address that is IPv4, not loopback and not in 192.168.56.x.
    std::optional<QString> firstUsableInterfaceAddress() const;

    std::shared_ptr<HistoryStore> m_history;
    std::shared_ptr<DevicesDao> m_devicesDao;
    std::unique_ptr<MobileSpeedTestService> m_mobileSpeedTestService;
    std::unique_ptr<NativeSpeedTestService> m_nativeSpeedTestService;
    std::unique_ptr<WifiInfo> m_wifiInfo;
    GatewaySource m_defaultGateway;
    InterfaceAddressSource m_interfaceAddresses;
    std::unique_ptr<DeviceIdentities> m_identities;
    std::shared_ptr<NetworkWatch> m_networkWatch;

    std::optional<SpeedStatus> m_speedStatus;
    std::optional<SpeedStatus> m_unstoredResult; // "done", until stored
    bool m_awaitingTest = false;                 // startSpeedTest waits for the service's test
    bool m_speedResultNotStored = false;
    QMetaObject::Connection m_speedSubscription;
    QMetaObject::Connection m_loadedLatencySubscription;
    QMetaObject::Connection m_latencyReportSubscription;
    std::optional<LatencyReport> m_latencyReport;
    std::optional<LoadedLatency> m_loadedLatency;
    QList<DeviceModel> m_devices;
    bool m_isScanning = false;
    double m_scanProgress = 0;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_localIp;
    std::optional<QString> m_gatewayIp;
    std::optional<NetworkStat> m_lastSpeedStat;
    std::optional<QDateTime> m_lastScanTime;
    QList<NetworkStat> m_speedHistory;
    QList<ScanHistory> m_scanHistory;
};
