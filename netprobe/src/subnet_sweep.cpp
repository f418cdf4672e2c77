// native_scan_subnet: ARP requests to base.1 .. base.254, all asked at once; progress is reported per
// batch of 64 addresses, as soon as every address of the batch has answered or had all its tries.
#include "netprobe.h"
#include "platform.h"
#include "probe_stop.h"

#include <cstdio>
#include <cstring>

namespace np = netprobe::platform;

namespace {

constexpr int kFirstHost = 1;
constexpr int kLastHost = 254;
constexpr int kBatchSize = 64;
constexpr int kBatches = (kLastHost - kFirstHost + kBatchSize) / kBatchSize;
constexpr std::size_t kResultSize = 16384;

// The sweep's result: owned by the library, rewritten by every sweep, never freed.
char g_result[kResultSize];

struct sweep_state
{
    np::ArpQuery queries[kLastHost + 1]; // indexed by host number; 0 and 255 are never asked
    int batchesReported = 0;
    sweep_progress_fn progress = nullptr;
    const netprobe::StopToken *token = nullptr;
};

int batch_end(int batch)
{
    const int end = kFirstHost + (batch + 1) * kBatchSize;
    return end < kLastHost + 1 ? end : kLastHost + 1;
}

// Reports every batch, in order, whose addresses have all settled. A stopped sweep reports nothing more.
void report_settled_batches(void *context)
{
    auto &state = *static_cast<sweep_state *>(context);
    while (state.batchesReported < kBatches && !state.token->stopped()) {
        const int end = batch_end(state.batchesReported);
        for (int n = kFirstHost + state.batchesReported * kBatchSize; n < end; ++n) {
            if (!state.queries[n].settled)
                return;
        }
        ++state.batchesReported;
        if (state.progress)
            state.progress(0.0, end / 255.0);
    }
}

// "AA:BB:..." of a six-byte hardware address; empty for any other length.
void format_mac(char (&text)[32], const unsigned char *hardware, unsigned long length)
{
    text[0] = '\0';
    if (length == 6)
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", hardware[0], hardware[1],
                      hardware[2], hardware[3], hardware[4], hardware[5]);
}

// Writes the JSON array of the hosts that answered; an address that answered with two hardware
// addresses has a second entry right after its first. Entries that would not fit (only possible with a
// very long base) are left out whole, so the text always stays a complete array.
void write_result(const char *base, const np::ArpQuery (&queries)[kLastHost + 1])
{
    std::size_t used = 0;
    g_result[used++] = '[';
    const char *separator = "";
    for (int n = kFirstHost; n <= kLastHost; ++n) {
        const np::ArpQuery &q = queries[n];
        if (!q.answered)
            continue;
        char macs[2][32] = {};
        format_mac(macs[0], q.hardware, q.length);
        format_mac(macs[1], q.otherHardware, q.otherLength);
        const int entries = macs[1][0] != '\0' ? 2 : 1;
        for (int e = 0; e < entries; ++e) {
            char entry[128];
            const int length = std::snprintf(entry, sizeof entry, "%s{\"ip\":\"%s.%d\",\"mac\":\"%s\"}",
                                             separator, base, n, macs[e]);
            if (length < 0 || static_cast<std::size_t>(length) >= sizeof entry ||
                used + static_cast<std::size_t>(length) + 2 > kResultSize)
                break;
            std::memcpy(g_result + used, entry, static_cast<std::size_t>(length));
            used += static_cast<std::size_t>(length);
            separator = ",";
        }
    }
    g_result[used++] = ']';
    g_result[used] = '\0';
}

} // namespace

extern "C" NETPROBE_API const char *native_scan_subnet(const char *base, sweep_progress_fn progress)
{
    const netprobe::StopToken token;
    char baseText[64] = {};
    if (base)
        std::snprintf(baseText, sizeof baseText, "%s", base);
    const std::size_t baseLength = std::strlen(baseText);
    if (baseLength > 0 && baseText[baseLength - 1] == '.')
        baseText[baseLength - 1] = '\0';

    sweep_state state;
    state.progress = progress;
    state.token = &token;
    for (int n = kFirstHost; n <= kLastHost; ++n) {
        char address[sizeof baseText + 16]; // the base, a dot and the number
        std::snprintf(address, sizeof address, "%s.%d", baseText, n);
        state.queries[n].address = np::parseDotted(address);
    }
    np::resolveHardwareAddresses(state.queries + kFirstHost, kLastHost - kFirstHost + 1, token,
                                 report_settled_batches, &state);
    report_settled_batches(&state);
    write_result(baseText, state.queries);
    return g_result;
}
