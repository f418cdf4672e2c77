// A stand-in for the native library with the same C interface, fast and without any network use.
// FAKE_MARKER tells the copies apart; FAKE_WITHOUT_UPLOAD leaves out the upload and the reporting
// transfer export. The reporting export tells failures by the server's name: "fails-download-N" and
// "fails-upload-N" report N failed connections in that direction, "answers-503" a download answered
// with that status on every connection. FAKE_PACED makes
// each transfer last about half a second (five progress calls 100 ms apart) and its latency depend
// on whether a transfer runs, as a link with a deep queue would.
#include <netprobe.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

namespace {

std::atomic<int> transfersRunning{0};

#ifdef FAKE_PACED
bool startsWith(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
#endif

} // namespace

extern "C" {

NETPROBE_API double measure_latency(const char *host, int)
{
#ifdef FAKE_PACED
    // Hosts named for what they do: "down..." never answers, "busy..." not while a transfer runs.
    const bool loaded = transfersRunning.load() > 0;
    if (startsWith(host, "down") || (loaded && startsWith(host, "busy")))
        return -1.0;
    return loaded ? FAKE_PACED_IDLE_MS + FAKE_PACED_QUEUE_MS : FAKE_PACED_IDLE_MS;
#else
    // The byte count shows how the host text was encoded.
    return FAKE_MARKER + static_cast<double>(std::strlen(host));
#endif
}

NETPROBE_API const char *native_scan_subnet(const char *base, sweep_progress_fn progress)
{
    static char result[512];
    for (int end : {65, 129, 193, 255}) {
        if (progress)
            progress(0.0, end / 255.0);
    }
    if (std::strcmp(base, "10.99.0") == 0)
        std::snprintf(result, sizeof result, "[]");
    else
        std::snprintf(
            result, sizeof result,
            "[{\"ip\":\"%s.1\",\"mac\":\"02:18:00:00:00:01\"},{\"ip\":\"%s.7\",\"mac\":\"\"},"
            "{\"ip\":\"\",\"mac\":\"02:18:00:00:00:09\"},{\"ip\":\"%s.20\",\"mac\":\"02:18:00:00:00:14\"}]",
            base, base, base);
    return result;
}

static double transfer(double rate, transfer_progress_fn progress)
{
    ++transfersRunning;
    for (int i = 1; i <= 5; ++i) {
#ifdef FAKE_PACED
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
#endif
        if (progress)
            progress(rate * i, i / 5.0, i / 5.0, rate * i);
    }
    --transfersRunning;
    return rate * 5 - 1;
}

NETPROBE_API double perform_multithreaded_download_test(const char *, int, const char *, int,
                                                        transfer_progress_fn progress)
{
    return transfer(10.0, progress);
}

#ifndef FAKE_WITHOUT_UPLOAD
NETPROBE_API double perform_multithreaded_upload_test(const char *, int, const char *, int,
                                                      transfer_progress_fn progress)
{
    return transfer(3.0, progress);
}

NETPROBE_API void perform_multithreaded_transfer_test(int direction, const char *host, int, const char *,
                                                      int connections, transfer_progress_fn progress,
                                                      netprobe_transfer_report *report)
{
    const bool upload = direction == NETPROBE_UPLOAD;
    report->rate = transfer(upload ? 3.0 : 10.0, progress);
    report->connections = connections;
    report->failed_connections = 0;
    report->error_status = 0;
    const char *failing = upload ? "fails-upload-" : "fails-download-";
    if (std::strncmp(host, failing, std::strlen(failing)) == 0)
        report->failed_connections = std::atoi(host + std::strlen(failing));
    if (!upload && std::strncmp(host, "answers-", 8) == 0) {
        report->failed_connections = connections;
        report->error_status = std::atoi(host + 8);
    }
}
#endif
}
