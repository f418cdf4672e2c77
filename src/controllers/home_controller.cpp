#include "controllers/home_controller.h"

#include "controllers/scan_failure.h"
#include "core/database/daos/devices_dao.h"
#include "core/history/history_store.h"
#include "core/monitoring/network_watch.h"
#include "core/platform/gateway_lookup.h"
#include "core/utils/date_helper.h"
#include "core/utils/failure_text.h"
#include "services/mobile_speed_test_service.h"
#include "services/native_speed_test_service.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

void logFailure(const QString &message)
{
    qDebug().noquote() << message + currentFailureText();
}

} // namespace

HomeController::HomeController(std::shared_ptr<HistoryStore> history, std::shared_ptr<DevicesDao> devicesDao,
                               QObject *parent)
    : HomeController(std::move(history), std::move(devicesDao), {}, parent)
{
}

HomeController::HomeController(std::shared_ptr<HistoryStore> history, std::shared_ptr<DevicesDao> devicesDao,
                               HomeControllerDependencies dependencies, QObject *parent)
    : ObservableController(parent), m_history(std::move(history)), m_devicesDao(std::move(devicesDao)),
      m_mobileSpeedTestService(std::make_unique<MobileSpeedTestService>()),
      m_nativeSpeedTestService(std::move(dependencies.nativeSpeedTestService)),
      m_wifiInfo(std::move(dependencies.wifiInfo)), m_defaultGateway(std::move(dependencies.defaultGateway)),
      m_interfaceAddresses(std::move(dependencies.interfaceAddresses)),
      m_identities(std::make_unique<DeviceIdentities>(
          m_devicesDao,
          dependencies.nameSources ? dependencies.nameSources() : DeviceIdentities::networkSources())),
      m_networkWatch(std::move(dependencies.networkWatch))
{
    if (!m_nativeSpeedTestService)
        m_nativeSpeedTestService = std::make_unique<NativeSpeedTestService>();
    if (!m_wifiInfo)
        m_wifiInfo = createPlatformWifiInfo();
    if (!m_defaultGateway)
        m_defaultGateway = GatewayLookup::platformSource(std::make_shared<ProcessCommandRunner>());
    if (!m_interfaceAddresses)
        m_interfaceAddresses = systemInterfaceAddresses;
    // What the dashboard shows may have been among the records that went; what was added comes
    // from this controller, which reloads after storing it.
    const auto reload = [this] { fetchLastActivities(); };
    connect(m_history.get(), &HistoryStore::speedTestRemoved, this, reload);
    connect(m_history.get(), &HistoryStore::scanRemoved, this, reload);
    connect(m_history.get(), &HistoryStore::speedTestsTrimmed, this, reload);
    connect(m_history.get(), &HistoryStore::scansTrimmed, this, reload);
    connect(m_history.get(), &HistoryStore::cleared, this, reload);
}

HomeController::~HomeController() = default;

QCoro::Task<> HomeController::startDeviceScan()
{
    const QPointer<HomeController> self(this);
    m_isScanning = true;
    m_scanProgress = 0;
    m_devices.clear();
    notify();

    std::exception_ptr failure;
    try {
        m_localIp = co_await m_wifiInfo->wifiIP();
        if (!self)
            co_return;
        if (m_localIp && m_localIp->isEmpty())
            m_localIp.reset();
        m_gatewayIp = co_await m_wifiInfo->wifiGatewayIP();
        if (!self)
            co_return;
        if (m_gatewayIp && (m_gatewayIp->isEmpty() || *m_gatewayIp == QLatin1String("0.0.0.0")))
            m_gatewayIp.reset();

        if (m_localIp) {
            if (!m_gatewayIp) {
                m_gatewayIp = co_await _getWindowsGatewayIP();
                if (!self)
                    co_return;
                if (!m_gatewayIp)
                    m_gatewayIp = derivedGateway(*m_localIp);
            }
            co_await _discoverDevices(*m_localIp, m_gatewayIp);
            if (!self)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    // No Wi-Fi address: a cable connection, say. Take the first usable address of any interface.
    if (!failure && !m_localIp) {
        try {
            m_localIp = firstUsableInterfaceAddress();
            if (m_localIp) {
                const std::optional<QString> fromPlatform = co_await _getWindowsGatewayIP();
                if (!self)
                    co_return;
                if (fromPlatform)
                    m_gatewayIp = fromPlatform;
                if (!m_gatewayIp)
                    m_gatewayIp = derivedGateway(*m_localIp);
                co_await _discoverDevices(*m_localIp, m_gatewayIp);
                if (!self)
                    co_return;
            }
        } catch (const ScanFailure &) {
            failure = std::current_exception();
        } catch (...) {
            logFailure(QStringLiteral("Scanner error getting interfaces: "));
        }
        if (!self)
            co_return;
    }

    m_isScanning = false;
    notify();
    fetchLastActivities();
    if (failure)
        std::rethrow_exception(failure);
}

std::optional<QString> HomeController::firstUsableInterfaceAddress() const
{
    const QList<InterfaceAddress> addresses = m_interfaceAddresses();
    for (const InterfaceAddress &address : addresses) {
        // 192.168.56.x is the host-only network of desktop virtual machines, never the user's LAN.
        if (!address.isIPv4 || address.isLoopback || address.ip.startsWith(QLatin1String("192.168.56.")))
            continue;
        return address.ip;
    }
    return std::nullopt;
}

std::optional<QString> HomeController::derivedGateway(const QString &localIp)
{
    QStringList parts = localIp.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    parts[3] = QStringLiteral("1");
    return parts.join(QLatin1Char('.'));
}

QCoro::Task<std::optional<QString>> HomeController::_getWindowsGatewayIP()
{
    // Never fails: a gateway that cannot be found is derived from the address instead.
    try {
        co_return co_await m_defaultGateway();
    } catch (...) {
    }
    co_return std::nullopt;
}

QString HomeController::_getDeviceName(const QString &ip, const QString &,
                                       const std::optional<QString> &gatewayIp)
{
    // The PC itself is not named: only the gateway gets a name.
    return gatewayIp && ip == *gatewayIp ? QStringLiteral("Roteador") : QString();
}

QCoro::Task<> HomeController::_discoverDevices(QString localIp, std::optional<QString> gatewayIp)
{
    const QPointer<HomeController> self(this);
    const QString base = localIp.left(localIp.lastIndexOf(QLatin1Char('.')));
    // The task is named before the co_await (CONTRIBUTING.md, coroutines).
    QCoro::Task<QList<SubnetDevice>> sweep =
        m_nativeSpeedTestService->scanSubnet(base, [self](double fraction) {
            if (!self)
                return;
            self->m_scanProgress = fraction;
            self->notify();
        });
    const QList<SubnetDevice> found = co_await sweep;
    if (!self)
        co_return;
    // The PC itself always answers its own sweep: nothing at all means the sweep could not run (the
    // link went down during it, or the library is missing), which is not an empty network.
    if (found.isEmpty())
        throw ScanFailure(ScanFailure::Kind::NothingFound, 0,
                          QStringLiteral("The sweep of %1.0/24 got no answer at all.").arg(base));

    // Names are asked for while the devices are stored, and fill in as they arrive.
    QList<DeviceIdentities::Device> identified;
    for (const SubnetDevice &device : found)
        identified.append({device.ip, device.mac});
    m_identities->begin(localIp, gatewayIp, identified);

    // The whole list shows first; a store that fails below leaves it on screen, not the first device.
    QStringList addresses;
    for (const SubnetDevice &device : found) {
        if (device.ip.isEmpty())
            continue;
        const QString name = _getDeviceName(device.ip, localIp, gatewayIp);
        m_devices.append(DeviceModel{device.ip, device.mac, name});
        // An address that answered with two hardware addresses is listed twice, scanned once.
        if (!addresses.contains(device.ip))
            addresses << device.ip;
    }
    const QList<DeviceModel> stored = m_devices;
    m_scanProgress = 1;
    notify();

    // The maker, the kind and any name already learned go in with each device's row.
    QList<QVariantMap> rows;
    for (const DeviceModel &device : stored) {
        QVariantMap row = m_identities->deviceRow(device.ip, device.name);
        // The second hardware address of a shared IP address is its own device, not the first's.
        if (row.value(QStringLiteral("mac_address")).toString() != device.mac) {
            row.insert(QStringLiteral("mac_address"), device.mac);
            row.insert(QStringLiteral("hostname"), device.name);
            row.insert(QStringLiteral("manufacturer"), QString());
            row.remove(QStringLiteral("kind"));
        }
        rows << row;
    }
    try {
        if (m_networkWatch) {
            // Each device once, with its presence, in one transaction: if it fails nothing of the scan
            // is stored, and its new devices are still new to the next one.
            QCoro::Task<> recorded = m_networkWatch->recordScan(gatewayIp, rows);
            co_await recorded;
            if (!self)
                co_return;
        } else {
            for (const QVariantMap &row : std::as_const(rows)) {
                // One at a time: two stores for the same address must never interleave.
                co_await m_devicesDao->insertOrUpdate(row);
                if (!self)
                    co_return;
            }
        }
    } catch (...) {
        if (m_networkWatch)
            m_networkWatch->dropRecordedScan();
        throw ScanFailure(ScanFailure::Kind::NotStored, static_cast<int>(m_devices.size()),
                          currentFailureText());
    }
    m_identities->devicesStored();
    // Its devices are stored: the scan is compared aloud (marks, alerts) even if its own record
    // cannot be stored below, or they would count as known without ever being told.
    if (m_networkWatch)
        m_networkWatch->publishRecordedScan();
    if (!addresses.isEmpty()) {
        ScanHistory scan;
        scan.date = DateHelper::timestampNow();
        scan.ips = addresses.join(QLatin1Char(','));
        try {
            co_await m_history->addScan(scan);
        } catch (...) {
            throw ScanFailure(ScanFailure::Kind::NotStored, static_cast<int>(m_devices.size()),
                              currentFailureText());
        }
    }
}

QCoro::Task<> HomeController::startSpeedTest()
{
    const QPointer<HomeController> self(this);
    m_speedResultNotStored = false;
    m_unstoredResult.reset();
    try {
        _subscribeToNativeSpeedEvents();
        m_awaitingTest = true;
        co_await m_nativeSpeedTestService->startTest();
        if (!self)
            co_return;
        m_awaitingTest = false;
        if (std::optional<SpeedStatus> finished = std::exchange(m_unstoredResult, std::nullopt))
            co_await _saveSpeedTestResult(*finished);
    } catch (...) {
        if (!self)
            co_return;
        m_awaitingTest = false;
        const QString error = currentFailureText();
        qDebug().noquote() << QStringLiteral("Erro ao iniciar teste de velocidade (Native C): ") + error;
        m_errorMessage = error;
        notify();
    }
}

void HomeController::_subscribeToNativeSpeedEvents()
{
    disconnect(m_speedSubscription);
    _subscribeToLatencyEvents();
    // The service's stream carries records only; its failures arrive as "error" records.
    m_speedSubscription = connect(m_nativeSpeedTestService.get(), &NativeSpeedTestService::speedUpdates, this,
                                  &HomeController::_onSpeedStatus);
}

void HomeController::_onSpeedStatus(const SpeedStatus &status)
{
    const bool done = status.status == QLatin1String("done");
    if (done || status.status == QLatin1String("error"))
        disconnect(m_speedSubscription);
    // A result shows as done once it is stored (by startSpeedTest while it waits for the test): one
    // that cannot be stored must not be announced as a success first.
    if (done) {
        if (m_awaitingTest)
            m_unstoredResult = status;
        else
            _saveSpeedTestResult(status);
        return;
    }
    m_speedStatus = status;
    notify();
}

void HomeController::_subscribeToLatencyEvents()
{
    disconnect(m_loadedLatencySubscription);
    disconnect(m_latencyReportSubscription);
    m_latencyReport.reset();
    m_loadedLatency.reset();
    // Published before the "done" record, which stores it.
    m_latencyReportSubscription =
        connect(m_nativeSpeedTestService.get(), &NativeSpeedTestService::latencyMeasured, this,
                [this](const LatencyReport &report) {
                    m_latencyReport = report;
                    m_loadedLatency.reset();
                });
    m_loadedLatencySubscription =
        connect(m_nativeSpeedTestService.get(), &NativeSpeedTestService::loadedLatencySampled, this,
                [this](double milliseconds) {
                    if (milliseconds <= 0 || !m_speedStatus)
                        return;
                    m_loadedLatency = LoadedLatency{m_speedStatus->phase, milliseconds};
                    notify();
                });
}

QCoro::Task<> HomeController::_saveSpeedTestResult(SpeedStatus status)
{
    const QPointer<HomeController> self(this);
    try {
        NetworkStat stat;
        stat.date = DateHelper::timestampNow();
        stat.downloadSpeed = status.download;
        stat.uploadSpeed = status.upload;
        stat.ping = status.ping;
        stat.availabilityPercent = 100;
        stat.totalTrafficMb = 0;
        stat.createdAt = DateHelper::timestampNow();
        stat.latency = m_latencyReport;
        co_await m_history->addSpeedTest(stat);
        if (!self)
            co_return;
        m_speedStatus = status;
        notify();
        fetchLastActivities();
    } catch (...) {
        const QString error = currentFailureText();
        qDebug().noquote() << QStringLiteral("Erro ao salvar resultado do teste de velocidade: ") + error;
        if (!self)
            co_return;
        // Measured but not kept: the test ends as a failure, its figures shown nowhere as a result.
        m_speedResultNotStored = true;
        m_speedStatus = SpeedStatus(QStringLiteral("error"), QStringLiteral("idle"), 0, 0, 0, 0, error);
        notify();
    }
}

QCoro::Task<> HomeController::fetchLastActivities()
{
    const QPointer<HomeController> self(this);
    co_await fetchSpeedHistory();
    if (!self)
        co_return;
    co_await fetchScanHistory();
    if (!self)
        co_return;
    co_await fetchLastActivity();
}

QCoro::Task<> HomeController::fetchLastActivity()
{
    const QPointer<HomeController> self(this);
    try {
        // The last activity is the one made last, also when the clock has been set back since an
        // earlier one (its date then lies before theirs).
        const std::optional<NetworkStat> lastTest = co_await m_history->lastSpeedTest();
        if (!self)
            co_return;
        m_lastSpeedStat = lastTest;
        const std::optional<ScanHistory> lastScan = co_await m_history->lastScan();
        if (!self)
            co_return;
        // Devices stored without a scan row (before there was a history) still date the last scan.
        std::optional<QString> lastSeen;
        if (lastScan)
            lastSeen = lastScan->date;
        else
            lastSeen = co_await m_devicesDao->getLastScanTime();
        if (!self)
            co_return;
        // A date that cannot be read leaves the last scan time as it was, not gone.
        std::optional<QDateTime> scanTime;
        if (lastSeen) {
            const QDateTime parsed = QDateTime::fromString(*lastSeen, Qt::ISODateWithMs);
            if (!parsed.isValid())
                throw std::invalid_argument("not a timestamp: " + lastSeen->toStdString());
            scanTime = parsed;
        }
        m_lastScanTime = scanTime;
        notify();
    } catch (...) {
        logFailure(QStringLiteral("Erro ao buscar últimas atividades: "));
    }
}

QCoro::Task<> HomeController::fetchSpeedHistory()
{
    const QPointer<HomeController> self(this);
    try {
        QList<NetworkStat> stats = co_await m_history->latestSpeedTests(historyLimit);
        if (!self)
            co_return;
        std::reverse(stats.begin(), stats.end());
        m_speedHistory = std::move(stats);
        notify();
    } catch (...) {
        logFailure(QStringLiteral("Erro ao buscar histórico de velocidade: "));
    }
}

QCoro::Task<> HomeController::fetchScanHistory()
{
    const QPointer<HomeController> self(this);
    try {
        QList<ScanHistory> scans = co_await m_history->latestScans(historyLimit);
        if (!self)
            co_return;
        std::reverse(scans.begin(), scans.end());
        m_scanHistory = std::move(scans);
        notify();
    } catch (...) {
        logFailure(QStringLiteral("Erro ao buscar histórico de varreduras: "));
    }
}

void HomeController::dispose()
{
    disconnect(m_speedSubscription);
    disconnect(m_history.get(), nullptr, this, nullptr);
    disconnect(m_loadedLatencySubscription);
    disconnect(m_latencyReportSubscription);
    m_identities->stop();
    m_mobileSpeedTestService->dispose();
    m_nativeSpeedTestService->dispose();
    ObservableController::dispose();
}
