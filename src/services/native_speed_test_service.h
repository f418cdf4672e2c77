#pragma once

#include "core/latency/latency_statistics.h"
#include "core/models/speed_status.h"
#include "core/native/speed_progress_callback.h"
#include "services/sweep_result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class LatencySampler;

#include <chrono>
#include <functional>
#include <optional>

// Where a speed test measures: the build settings unless a test injects its own.
struct SpeedTestEndpoints
{
    QString latencyHost;
    int latencyPort = 0;
    QString speedTestHost;
    int speedTestPort = 0;
    QString downloadPath;
    QString uploadPath;
    int connections = 0;

    static SpeedTestEndpoints fromBuildSettings();
};

// How latency is sampled (before the download, and while each transfer fills the link) and how long
// transfers run. The defaults are the program's; tests may shorten them.
struct SpeedTestTiming
{
    int idleSamples = 10;
    std::chrono::milliseconds idleInterval{100};
    std::chrono::milliseconds loadedInterval{200};
    // How long the test waits for the resolver to give the server's address (a name server that
    // drops queries holds a look-up for about 10 s).
    std::chrono::milliseconds nameLookupLimit{10000};
    // Test setting: ends each transfer this long after its start (the library's own window is 15 s),
    // through the library's stop of every probe then running, so never with a sweep under way.
    std::optional<std::chrono::milliseconds> transferWindow;
};

// Turns the native library into a complete speed test (latency, download, upload), published as
// a stream of SpeedStatus records on speedUpdates, and a sweep of a /24 network. Runs on the UI
// thread; the native calls run on workers of their own. Neither operation ever fails: a speed test
// failure becomes an "error" record, a sweep failure an empty list.
class NativeSpeedTestService : public QObject
{
    Q_OBJECT

public:
    // The build settings' endpoints and the library of this installation.
    explicit NativeSpeedTestService(QObject *parent = nullptr);
    // libraryPath: an absolute path; empty = the library of this installation.
    explicit NativeSpeedTestService(SpeedTestEndpoints endpoints, QString libraryPath = {},
                                    QObject *parent = nullptr);
    ~NativeSpeedTestService() override;

    // Completes when the test has ended; returns at once, publishing nothing, while one runs.
    virtual QCoro::Task<> startTest();
    // base: the first three octets ("192.168.1"); onProgress gets the fraction done, on this thread.
    virtual QCoro::Task<QList<SubnetDevice>> scanSubnet(QString base, std::function<void(double)> onProgress);
    // Closes the status stream: nothing is published afterwards.
    void dispose();

    // Takes effect from the next test.
    void setTiming(const SpeedTestTiming &timing) { m_timing = timing; }
    // Whether the server's name gives an address within the limit; the system resolver by default.
    // Tests whose stand-in library reads a meaning into the name replace it, so that no look-up leaves
    // the machine.
    using NameCheck = std::function<QCoro::Task<bool>(QString host, std::chrono::milliseconds limit)>;
    void setNameCheck(NameCheck check) { m_nameCheck = std::move(check); }

    bool isRunning() const { return m_running; }
    bool isDisposed() const { return m_disposed; }

signals:
    void speedUpdates(const SpeedStatus &status);
    // A latency sample taken while the download or the upload runs (the phase of the last status
    // record); a value that is not above 0 is a failed sample.
    void loadedLatencySampled(double milliseconds);
    // Every latency figure of a test that ended well, published just before its "done" record.
    void latencyMeasured(const LatencyReport &report);

protected:
    enum class Phase { Idle, Download, Switching, Upload };

    // Handler of the speed progress callback, once per library call, in call order.
    void _onSpeedUpdate(double rate, double fraction);
    // The latency in ms, or 0 when it could not be measured.
    QCoro::Task<double> _measurePing();
    // The idle samples that follow the ping, about idleInterval apart, into m_idleSeries.
    QCoro::Task<> _sampleIdleLatency();
    // Samples into `series` on a thread of its own until _stopLoadedSampling.
    void _startLoadedSampling(LatencySeries *series);
    void _stopLoadedSampling();
    void _emitStatus(const QString &status, const QString &phase, double progress, double download,
                     double upload, double ping, std::optional<QString> error = std::nullopt);

private:
    SpeedTestEndpoints m_endpoints;
    SpeedTestTiming m_timing;
    NameCheck m_nameCheck;
    QString m_libraryPath;
    SpeedProgressCallback m_progressCallback;
    bool m_running = false;
    bool m_disposed = false;
    Phase m_phase = Phase::Idle;
    double m_downloadResult = 0;
    double m_ping = 0;
    bool m_transferInFlight = false;
    LatencySeries m_idleSeries;
    LatencySeries m_downloadSeries;
    LatencySeries m_uploadSeries;
    LatencySampler *m_sampler = nullptr; // child; only while a transfer runs
    QTimer m_transferWindow;             // the test setting's end of a transfer
};
