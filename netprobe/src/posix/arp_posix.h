#pragma once

#include "platform.h"
#include "probe_stop.h"

// The two ways a Linux process resolves one IPv4 address to a hardware address.
namespace netprobe::platform::posix {

// The interface that routes to a target, as the kernel would choose it.
struct Route
{
    Ipv4 source = 0; // our address on that interface
    int interfaceIndex = 0;
    unsigned char hardware[8] = {};
    unsigned long hardwareLength = 0; // our own hardware address on that interface
};

bool findRoute(Ipv4 target, Route *route);

enum class ArpOutcome { Answered, Silent, NotPermitted };

// ARP request and reply on a packet socket of our own (needs CAP_NET_RAW).
ArpOutcome packetArp(const Route &route, Ipv4 target, unsigned char (&hardware)[8], unsigned long *length,
                     const StopToken &token);

// The kernel's own resolution: a datagram makes it ask, the neighbour table gives the answer.
bool neighbourArp(const Route &route, Ipv4 target, unsigned char (&hardware)[8], unsigned long *length,
                  const StopToken &token);

// Time-outs, chosen by measurement on the test LAN against arp-scan (see bench/): a reply that takes
// 150 ms still arrives within the first wait; one retry covers a lost request or reply; four batches
// of these stay under arp-scan's own sweep time.
inline constexpr int kFirstWaitMs = 220;
inline constexpr int kRetryWaitMs = 180;
// The kernel repeats its own request only after a second, so the fallback waits as long as both
// tries above together.
inline constexpr int kNeighbourWaitMs = kFirstWaitMs + kRetryWaitMs;

} // namespace netprobe::platform::posix
