// Latency under load as the program measures it, against a reference TCP-connect timer of our own
// (plain sockets, not the library) run from the same namespace during the same windows: on a test
// LAN with a 10 Mbit/s link and a deep queue, a shallow queue, and no shaping, both namespaces on
// cubic. A whole speed test with the program's own settings (15 s per transfer). Prints, per link
// and window, both medians and whether they agree within 15 % or 5 ms, and "LABEL|RATIO" lines
// (ours / reference) for run-bench's table. With a folder argument it also writes the series taken
// (the reference's idle samples, the program's loaded ones) there. Never fails on a figure; needs root.
//
//   latency_reference NETPROBE_LIBRARY [SERIES_FOLDER]
#include "await_task.h"
#include "core/latency/latency_statistics.h"
#include "services/native_speed_test_service.h"
#include "test_lan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int server = 30;

// Milliseconds a non-blocking TCP connect took, -1 on failure or after 3 s.
double connectMilliseconds(const char *address, int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &to.sin_addr);
    const Clock::time_point start = Clock::now();
    double result = -1;
    int r = ::connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to);
    if (r < 0 && errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        if (::poll(&p, 1, 3000) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
            r = error == 0 ? 0 : -1;
        }
    }
    if (r == 0)
        result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::close(s);
    return result;
}

struct TimedSample
{
    Clock::time_point at;
    double milliseconds;
};

// The reference: a connect started every 200 ms, each on a thread of its own (as the program's), until
// stopped (at most 2 minutes).
class ReferenceTimer
{
public:
    explicit ReferenceTimer(QByteArray address) : m_address(std::move(address))
    {
        m_thread = std::thread([this] {
            Clock::time_point next = Clock::now();
            std::vector<std::thread> samples;
            for (int i = 0; i < 600 && !m_stop; ++i, next += std::chrono::milliseconds(200)) {
                std::this_thread::sleep_until(next);
                samples.emplace_back([this] {
                    const Clock::time_point at = Clock::now();
                    const double ms = connectMilliseconds(m_address.constData(), 80);
                    const std::lock_guard lock(m_mutex);
                    m_samples.push_back({at, ms});
                });
            }
            for (std::thread &t : samples)
                t.join();
        });
    }
    ~ReferenceTimer() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The samples started within [from, to).
    LatencySeries between(Clock::time_point from, Clock::time_point to)
    {
        const std::lock_guard lock(m_mutex);
        LatencySeries series;
        for (const TimedSample &s : m_samples) {
            if (s.at >= from && s.at < to)
                series.add(s.milliseconds);
        }
        return series;
    }

private:
    QByteArray m_address;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<TimedSample> m_samples;
    std::thread m_thread;
};

struct Link
{
    const char *label;
    QString rate, burst, queueLatency;
};

void writeSeries(const QString &folder, const QString &name, const LatencySeries &series)
{
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    for (double v : series.samples)
        file.write(QByteArray::number(v, 'f', 3) + '\n');
    for (int i = 0; i < series.failed; ++i)
        file.write("-1\n");
}

void measure(const QString &library, const Link &link, const QString &seriesFolder)
{
    TestLan lan;
    TestLan::Options options;
    options.httpHost = server;
    options.rate = link.rate;
    options.burst = link.burst;
    options.queueLatency = link.queueLatency;
    options.congestionControl = QStringLiteral("cubic");
    if (!lan.up(options)) {
        std::fprintf(stderr, "latency_reference: %s\n", qPrintable(lan.error()));
        return;
    }
    NetnsScope inLan(lan.pcNamespace());
    if (!inLan.ok())
        return;
    const QString address = TestLan::hostAddress(server);
    NativeSpeedTestService service(SpeedTestEndpoints{address, 80, address, 80, QStringLiteral("/1GB.zip"),
                                                      QStringLiteral("/upload.php"), 16},
                                   library);
    // The windows as the program's records mark them: from a phase's first record to its result.
    Clock::time_point idleFrom, downloadFrom, downloadTo, uploadFrom, uploadTo;
    LatencySeries downloadSeries, uploadSeries;
    QString phase;
    QObject::connect(&service, &NativeSpeedTestService::speedUpdates, &service, [&](const SpeedStatus &s) {
        const Clock::time_point now = Clock::now();
        if (s.status == QLatin1String("starting"))
            idleFrom = now;
        else if (s.status == QLatin1String("running") && s.progress == 0)
            (s.phase == QLatin1String("download") ? downloadFrom : uploadFrom) = now;
        else if (s.phase == QLatin1String("download") && s.progress == SpeedStatus::completeProgress &&
                 s.status == QLatin1String("running"))
            downloadTo = now;
        else if (s.status == QLatin1String("done"))
            uploadTo = now;
        phase = s.phase;
    });
    QObject::connect(&service, &NativeSpeedTestService::loadedLatencySampled, &service, [&](double ms) {
        (phase == QLatin1String("download") ? downloadSeries : uploadSeries).add(ms);
    });
    std::optional<LatencyReport> report;
    QObject::connect(&service, &NativeSpeedTestService::latencyMeasured, &service,
                     [&](const LatencyReport &r) { report = r; });

    ReferenceTimer reference(address.toLatin1());
    awaitTask(service.startTest(), 120000);
    reference.stop();
    if (!report) {
        std::printf("latency %s: the speed test did not end well\n", link.label);
        return;
    }
    QString tag = QString::fromLatin1(link.label);
    tag.replace(QLatin1Char('/'), QString()).replace(QLatin1Char(' '), QLatin1Char('-'));
    writeSeries(seriesFolder, tag + QStringLiteral("-idle.txt"), reference.between(idleFrom, downloadFrom));
    writeSeries(seriesFolder, tag + QStringLiteral("-download.txt"), downloadSeries);
    writeSeries(seriesFolder, tag + QStringLiteral("-upload.txt"), uploadSeries);

    const LatencyVerdict verdict = report->verdict();
    std::printf("latency %s: idle %.2f ms, jitter %.2f ms, grade %s\n", link.label,
                report->idle.median.value_or(-1), report->jitter.value_or(-1),
                verdict.grade ? qPrintable(LatencyGrades::text(*verdict.grade)) : "none");
    const struct
    {
        const char *name;
        LatencyWindowSummary ours;
        LatencySeries theirs;
    } windows[] = {{"download", report->download, reference.between(downloadFrom, downloadTo)},
                   {"upload", report->upload, reference.between(uploadFrom, uploadTo)}};
    for (const auto &w : windows) {
        const std::optional<double> theirs = LatencyStatistics::median(w.theirs.samples);
        if (!w.ours.median || !theirs) {
            std::printf("latency %s, %s: no median (ours %d/%d failed, reference %d/%d failed)\n", link.label,
                        w.name, w.ours.failed, w.ours.samples, w.theirs.failed, w.theirs.attempted());
            continue;
        }
        const double difference = std::abs(*w.ours.median - *theirs);
        const bool agree = difference <= std::max(0.15 * *theirs, 5.0);
        std::printf(
            "latency %s, %s: median ours %.2f ms (%d samples, %d failed), reference %.2f ms (%d samples, "
            "%d failed), difference %.2f ms: %s\n",
            link.label, w.name, *w.ours.median, w.ours.samples, w.ours.failed, *theirs, w.theirs.attempted(),
            w.theirs.failed, difference, agree ? "within 15 % or 5 ms" : "NOT within 15 % or 5 ms");
        std::printf("%s, %s: loaded median ours / reference|%.3f\n", link.label, w.name,
                    *w.ours.median / *theirs);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: latency_reference NETPROBE_LIBRARY [SERIES_FOLDER]\n");
        return 2;
    }
    const QString unavailable = TestLan::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::fprintf(stderr, "latency_reference: %s\n", qPrintable(unavailable));
        return 2;
    }
    // The program loads its library only by an absolute path.
    const QString library = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString seriesFolder = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const Link links[] = {
        {"10 Mbit/s deep queue", QStringLiteral("10mbit"), QString(), QStringLiteral("2000ms")},
        {"10 Mbit/s shallow queue", QStringLiteral("10mbit"), QStringLiteral("8kb"), QStringLiteral("3ms")},
        {"unshaped", QString(), QString(), QString()},
    };
    for (const Link &link : links)
        measure(library, link, seriesFolder);
    return 0;
}
