// A stand-in for the native library with the same C interface, fast and without any network use.
// FAKE_MARKER tells the copies apart; FAKE_WITHOUT_UPLOAD leaves one export out.
#include <netprobe.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

extern "C" {

NETPROBE_API double measure_latency(const char *host, int)
{
    // The byte count shows how the host text was encoded.
    return FAKE_MARKER + static_cast<double>(std::strlen(host));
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
    for (int i = 1; i <= 5; ++i) {
        if (progress)
            progress(rate * i, i / 5.0, i / 5.0, rate * i);
    }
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
#endif
}
