#include "services/native_speed_test_service.h"

#include "build_config.h"
#include "core/connectivity/name_lookup.h"
#include "core/i18n/i18n.h"
#include "core/native/latency_sampler.h"
#include "core/native/native_functions.h"
#include "core/native/native_runners.h"
#include "core/native/native_worker.h"
#include "core/native/native_workers.h"
#include "core/native/scan_reply_port.h"
#include "core/utils/failure_text.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDebug>
#include <QPointer>

#include <exception>
#include <stdexcept>
#include <utility>

namespace {

constexpr auto pauseBetweenPhases = std::chrono::milliseconds(500);

const QString statusStarting = QStringLiteral("starting");
const QString statusRunning = QStringLiteral("running");
const QString statusDone = QStringLiteral("done");
const QString statusError = QStringLiteral("error");
const QString phaseDownload = QStringLiteral("download");
const QString phaseUpload = QStringLiteral("upload");
const QString phaseIdle = QStringLiteral("idle");

// A transfer measures the link only while most of its connections ran to the end: the few that a
// busy server drops leave the others filling the link, but once more than half have failed (reset,
// refused, closed early, an error answer) the figure measures the fault, not the connection. Such a
// test ends with an error that says so, in the person's language, and nothing is stored.
void requireMeasurement(const netprobe_transfer_report &report, bool download)
{
    if (report.failed_connections * 2 <= report.connections)
        return;
    QString reason;
    if (download && report.error_status != 0) {
        reason = I18n::t(QStringLiteral("speedTestServerErrorStatus"),
                         {{QStringLiteral("status"), report.error_status}});
    } else {
        reason = I18n::t(download ? QStringLiteral("speedTestDownloadInterrupted")
                                  : QStringLiteral("speedTestUploadInterrupted"),
                         {{QStringLiteral("failed"), report.failed_connections},
                          {QStringLiteral("connections"), report.connections}});
    }
    throw std::runtime_error(reason.toStdString());
}

} // namespace

SpeedTestEndpoints SpeedTestEndpoints::fromBuildSettings()
{
    return SpeedTestEndpoints{QString::fromUtf8(BuildConfig::latencyHost),
                              BuildConfig::latencyPort,
                              QString::fromUtf8(BuildConfig::speedTestHost),
                              BuildConfig::speedTestPort,
                              QString::fromUtf8(BuildConfig::speedTestDownloadPath),
                              QString::fromUtf8(BuildConfig::speedTestUploadPath),
                              BuildConfig::speedTestConnections};
}

NativeSpeedTestService::NativeSpeedTestService(QObject *parent)
    : NativeSpeedTestService(SpeedTestEndpoints::fromBuildSettings(), {}, parent)
{
}

NativeSpeedTestService::NativeSpeedTestService(SpeedTestEndpoints endpoints, QString libraryPath,
                                               QObject *parent)
    : QObject(parent), m_endpoints(std::move(endpoints)),
      m_libraryPath(libraryPath.isEmpty() ? NativeFunctions::_searchLibraryPath() : std::move(libraryPath))
{
    m_transferWindow.setSingleShot(true);
    connect(&m_transferWindow, &QTimer::timeout, this, [this] {
        // The sampler first: the stop would fail the sample in flight.
        _stopLoadedSampling();
        try {
            NativeFunctions(m_libraryPath).stopAllProbes();
        } catch (const std::exception &) {
            // Logged by the binding; the transfer then runs its whole window.
        }
    });
}

NativeSpeedTestService::~NativeSpeedTestService()
{
    // A transfer still running keeps calling the address it was given: keep that one out of use.
    if (m_transferInFlight)
        m_progressCallback.abandon();
}

QCoro::Task<> NativeSpeedTestService::startTest()
{
    if (m_running)
        co_return;
    const QPointer<NativeSpeedTestService> self(this);
    m_running = true;
    m_downloadResult = 0;
    _emitStatus(statusStarting, phaseDownload, 0, 0, 0, 0);

    std::exception_ptr failure;
    try {
        // A server name without an address ends the test here, within a bound, and says so: the
        // library would wait for the resolver once per connection and count each as failed.
        const QString server = m_endpoints.speedTestHost;
        QCoro::Task<bool> lookup = m_nameCheck ? m_nameCheck(server, m_timing.nameLookupLimit)
                                               : NameLookup::resolves(server, m_timing.nameLookupLimit);
        const bool found = co_await lookup;
        if (!self)
            co_return;
        if (!found)
            throw std::runtime_error(
                I18n::t(QStringLiteral("speedTestNameNotFound"), {{QStringLiteral("host"), server}})
                    .toStdString());
        m_progressCallback.open([this](double rate, double fraction) { _onSpeedUpdate(rate, fraction); });

        m_idleSeries = {};
        m_downloadSeries = {};
        m_uploadSeries = {};
        const double ping = co_await _measurePing();
        if (!self)
            co_return;
        m_idleSeries.add(ping);
        co_await _sampleIdleLatency();
        if (!self)
            co_return;
        // The first sample that succeeded: a lost one is no measurement, and the idle samples taken
        // just after it are of the same quiet link.
        m_ping = m_idleSeries.samples.isEmpty() ? 0.0 : m_idleSeries.samples.constFirst();
        m_phase = Phase::Download;
        _emitStatus(statusRunning, phaseDownload, 0, 0, 0, m_ping);

        ThroughputRequest request{m_endpoints.speedTestHost,    m_endpoints.speedTestPort,
                                  m_endpoints.downloadPath,     m_endpoints.connections,
                                  m_progressCallback.address(), m_libraryPath};
        m_transferInFlight = true;
        _startLoadedSampling(&m_downloadSeries);
        // Each task is named before the co_await (CONTRIBUTING.md, coroutines).
        QCoro::Task<netprobe_transfer_report> downloadTest = runOnWorker(
            m_libraryPath, [request] { return _runMultithreadedTransferTest(request, NETPROBE_DOWNLOAD); });
        const netprobe_transfer_report download = co_await downloadTest;
        if (!self)
            co_return;
        _stopLoadedSampling();
        m_transferInFlight = false;
        requireMeasurement(download, true);
        m_downloadResult = download.rate;
        _emitStatus(statusRunning, phaseDownload, SpeedStatus::completeProgress, m_downloadResult, 0, m_ping);

        // A late progress call of the finished download must not show as upload progress.
        m_phase = Phase::Switching;
        co_await QCoro::sleepFor(pauseBetweenPhases);
        if (!self)
            co_return;
        m_phase = Phase::Upload;
        _emitStatus(statusRunning, phaseUpload, 0, m_downloadResult, 0, m_ping);

        request.path = m_endpoints.uploadPath;
        m_transferInFlight = true;
        _startLoadedSampling(&m_uploadSeries);
        QCoro::Task<netprobe_transfer_report> uploadTest = runOnWorker(
            m_libraryPath, [request] { return _runMultithreadedTransferTest(request, NETPROBE_UPLOAD); });
        const netprobe_transfer_report upload = co_await uploadTest;
        if (!self)
            co_return;
        _stopLoadedSampling();
        m_transferInFlight = false;
        requireMeasurement(upload, false);

        m_progressCallback.close();
        if (!m_disposed)
            emit latencyMeasured(LatencyReport::of(m_idleSeries, m_downloadSeries, m_uploadSeries));
        _emitStatus(statusDone, phaseIdle, SpeedStatus::completeProgress, m_downloadResult, upload.rate,
                    m_ping);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString error = failureText(failure);
        qDebug().noquote() << QStringLiteral("Native Speed Test Error: ") + error;
        _stopLoadedSampling();
        m_transferInFlight = false;
        m_progressCallback.close();
        _emitStatus(statusError, phaseIdle, 0, 0, 0, 0, error);
    }
    m_running = false;
}

void NativeSpeedTestService::_onSpeedUpdate(double rate, double fraction)
{
    if (m_disposed)
        return;
    switch (m_phase) {
    case Phase::Download:
        _emitStatus(statusRunning, phaseDownload, fraction, rate, 0, m_ping);
        break;
    case Phase::Upload:
        _emitStatus(statusRunning, phaseUpload, fraction, m_downloadResult, rate, m_ping);
        break;
    case Phase::Switching:
    case Phase::Idle:
        break;
    }
}

QCoro::Task<double> NativeSpeedTestService::_measurePing()
{
    const LatencyRequest request{m_endpoints.latencyHost, m_endpoints.latencyPort, m_libraryPath};
    try {
        QCoro::Task<double> latencyTest =
            runOnWorker(m_libraryPath, [request] { return _runMeasureLatency(request); });
        const double latency = co_await latencyTest;
        // -1.0, 0 and NaN alike mean no measurement.
        co_return latency > 0 ? latency : 0.0;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Error measuring native ping: ") + currentFailureText();
    }
    co_return 0.0;
}

QCoro::Task<> NativeSpeedTestService::_sampleIdleLatency()
{
    const QPointer<NativeSpeedTestService> self(this);
    const LatencyRequest request{m_endpoints.latencyHost, m_endpoints.latencyPort, m_libraryPath};
    // On a fixed grid from the end of the ping, so that slow samples do not stretch the series.
    auto next = std::chrono::steady_clock::now();
    for (int taken = 1; taken < m_timing.idleSamples; ++taken) {
        next += m_timing.idleInterval;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
        if (wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        if (!self)
            co_return;
        try {
            QCoro::Task<double> sample =
                runOnWorker(m_libraryPath, [request] { return _runMeasureLatency(request); });
            const double latency = co_await sample;
            if (!self)
                co_return;
            m_idleSeries.add(latency);
        } catch (...) {
            if (!self)
                co_return;
            // The library itself failed (and said so): the samples left would fail alike.
            m_idleSeries.failed += m_timing.idleSamples - taken;
            co_return;
        }
    }
}

void NativeSpeedTestService::_startLoadedSampling(LatencySeries *series)
{
    _stopLoadedSampling();
    LatencySampler::Bounds bounds;
    bounds.interval = m_timing.loadedInterval;
    m_sampler = new LatencySampler(
        LatencyRequest{m_endpoints.latencyHost, m_endpoints.latencyPort, m_libraryPath}, bounds, this);
    connect(m_sampler, &LatencySampler::sampled, this, [this, series](double milliseconds) {
        series->add(milliseconds);
        if (!m_disposed)
            emit loadedLatencySampled(milliseconds);
    });
    connect(m_sampler, &LatencySampler::failed, this, [](const QString &error) {
        qDebug().noquote() << QStringLiteral("Error measuring native latency under load: ") + error;
    });
    m_sampler->start();
    if (m_timing.transferWindow)
        m_transferWindow.start(*m_timing.transferWindow);
}

void NativeSpeedTestService::_stopLoadedSampling()
{
    m_transferWindow.stop();
    if (!m_sampler)
        return;
    m_sampler->stop();
    delete m_sampler;
    m_sampler = nullptr;
}

void NativeSpeedTestService::_emitStatus(const QString &status, const QString &phase, double progress,
                                         double download, double upload, double ping,
                                         std::optional<QString> error)
{
    if (m_disposed)
        return;
    emit speedUpdates(SpeedStatus(status, phase, progress, download, upload, ping, std::move(error)));
}

QCoro::Task<QList<SubnetDevice>> NativeSpeedTestService::scanSubnet(QString base,
                                                                    std::function<void(double)> onProgress)
{
    QList<SubnetDevice> devices;
    std::shared_ptr<ScanReplyPort> port;
    try {
        port = ScanReplyPort::open();
        if (onProgress) {
            connect(port.get(), &ScanReplyPort::progress, port.get(),
                    [onProgress](double fraction) { onProgress(fraction); });
        }
        // Listening before the worker starts: its messages can then only arrive after this.
        auto finished = qCoro(port.get(), &ScanReplyPort::finished);
        NativeWorkers::start(m_libraryPath, [base, path = m_libraryPath, port] {
            _runNativeScanSubnetWorker(base, path, port);
        });
        const auto [ok, text] = co_await std::move(finished);
        if (!ok)
            throw std::runtime_error(text.toStdString());
        if (text.size() > 5)
            devices = parseSweepResult(text);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("C Scan Error: ") + currentFailureText();
        devices.clear();
    }
    if (port)
        port->close();
    co_return devices;
}

void NativeSpeedTestService::dispose()
{
    m_disposed = true;
}
