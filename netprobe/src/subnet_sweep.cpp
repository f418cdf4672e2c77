// native_scan_subnet: ARP requests to base.1 .. base.254 in four batches of threads, one per address.
#include "netprobe.h"
#include "platform.h"
#include "probe_stop.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace np = netprobe::platform;

namespace {

constexpr int kFirstHost = 1;
constexpr int kLastHost = 254;
constexpr int kBatchSize = 64;
constexpr std::size_t kResultSize = 16384;

// One address of the current batch; its worker writes only this record and its own found flag.
struct arp_probe
{
    char address[32];
    char mac[32];
    int *found;
    const netprobe::StopToken *token;
};

// The sweep's result: owned by the library, rewritten by every sweep, never freed.
char g_result[kResultSize];

void arp_worker(void *argument)
{
    auto *probe = static_cast<arp_probe *>(argument);
    unsigned char hardware[8] = {};
    unsigned long length = 6;
    if (!np::requestHardwareAddress(np::parseDotted(probe->address), hardware, &length, *probe->token))
        return;
    *probe->found = 1;
    if (length == 6)
        std::snprintf(probe->mac, sizeof probe->mac, "%02X:%02X:%02X:%02X:%02X:%02X", hardware[0],
                      hardware[1], hardware[2], hardware[3], hardware[4], hardware[5]);
}

// Probes hosts [start, end) in parallel and copies the MACs of those that answered.
void sweep_batch(const char *base, int start, int end, int (&found)[256], char (&macs)[256][32],
                 const netprobe::StopToken &token)
{
    const int count = end - start;
    auto *threads = new (std::nothrow) np::Thread *[count];
    auto *probes = new (std::nothrow) arp_probe[count]();
    if (threads && probes) {
        int started = 0;
        for (int i = 0; i < count; ++i) {
            const int n = start + i;
            std::snprintf(probes[i].address, sizeof probes[i].address, "%s.%d", base, n);
            probes[i].found = &found[n];
            probes[i].token = &token;
            // A thread that cannot start leaves its address silent.
            if (np::Thread *t = np::startThread(arp_worker, &probes[i]))
                threads[started++] = t;
        }
        np::waitAll(threads, started, -1);
        for (int i = 0; i < started; ++i)
            np::closeThread(threads[i]);
        for (int i = 0; i < count; ++i) {
            const int n = start + i;
            if (found[n])
                std::snprintf(macs[n], sizeof macs[n], "%s", probes[i].mac);
        }
    }
    delete[] threads;
    delete[] probes;
}

} // namespace

extern "C" NETPROBE_API const char *native_scan_subnet(const char *base, sweep_progress_fn progress)
{
    char baseText[64] = {};
    if (base)
        std::snprintf(baseText, sizeof baseText, "%s", base);
    const std::size_t baseLength = std::strlen(baseText);
    if (baseLength > 0 && baseText[baseLength - 1] == '.')
        baseText[baseLength - 1] = '\0';

    const netprobe::StopToken token;
    int found[256] = {};
    char macs[256][32] = {};
    for (int start = kFirstHost; start <= kLastHost && !token.stopped(); start += kBatchSize) {
        const int end = start + kBatchSize < kLastHost + 1 ? start + kBatchSize : kLastHost + 1;
        sweep_batch(baseText, start, end, found, macs, token);
        // A stopped sweep reports no more progress; its result holds what answered before the stop.
        if (progress && !token.stopped())
            progress(0.0, end / 255.0);
    }

    // Entries that would not fit (only possible with a very long base) are left out whole, so the
    // text always stays a complete JSON array.
    std::size_t used = 0;
    g_result[used++] = '[';
    const char *separator = "";
    for (int n = kFirstHost; n <= kLastHost; ++n) {
        if (!found[n])
            continue;
        char entry[128];
        const int length = std::snprintf(entry, sizeof entry, "%s{\"ip\":\"%s.%d\",\"mac\":\"%s\"}",
                                         separator, baseText, n, macs[n]);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof entry ||
            used + static_cast<std::size_t>(length) + 2 > kResultSize)
            break;
        std::memcpy(g_result + used, entry, static_cast<std::size_t>(length));
        used += static_cast<std::size_t>(length);
        separator = ",";
    }
    g_result[used++] = ']';
    g_result[used] = '\0';
    return g_result;
}
