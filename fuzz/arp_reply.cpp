// A frame received on the sweep's packet socket, matched against the addresses still being asked.
#include "fuzz_support.h"
#include "posix/arp_posix.h"

#include <algorithm>
#include <cstring>

namespace np = netprobe::platform;

namespace {

bool same(const np::ArpQuery &a, const np::ArpQuery &b)
{
    return a.address == b.address && a.settled == b.settled && a.answered == b.answered &&
           a.length == b.length && std::memcmp(a.hardware, b.hardware, sizeof a.hardware) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // 198.18.0.1 to .5 are asked on interface 2, .6 on interface 3; .3 has already settled.
    constexpr int kCount = 6;
    np::ArpQuery queries[kCount];
    np::posix::Pending pending[kCount];
    for (int i = 0; i < kCount; ++i) {
        const unsigned char address[4] = {198, 18, 0, static_cast<unsigned char>(i + 1)};
        std::memcpy(&queries[i].address, address, 4);
        pending[i].query = &queries[i];
        pending[i].route.interfaceIndex = i == 5 ? 3 : 2;
    }
    queries[2].settled = true;
    np::ArpQuery before[kCount];
    std::copy(queries, queries + kCount, before);

    const bool answered = np::posix::answerReply(data, size, 2, pending, kCount);

    int changed = 0;
    for (int i = 0; i < kCount; ++i) {
        if (same(before[i], queries[i]))
            continue;
        ++changed;
        Fuzz::check(!before[i].settled && pending[i].route.interfaceIndex == 2,
                    "only a query still asked on the frame's interface is answered");
        Fuzz::check(queries[i].answered && queries[i].settled && queries[i].length <= 8,
                    "an answer is settled and holds at most 8 bytes");
        // The sender's protocol address follows the 8-byte header and the sender's hardware address.
        const std::size_t at = 8 + queries[i].length;
        Fuzz::check(size >= at + 4 && std::memcmp(data + at, &queries[i].address, 4) == 0,
                    "the answered address is the frame's sender");
    }
    Fuzz::check(changed == (answered ? 1 : 0), "one query at most, and only when it says so");
    return 0;
}
