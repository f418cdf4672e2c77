#pragma once

#include "platform.h"
#include "probe_stop.h"

struct ifaddrs;

// The ways a Linux process resolves IPv4 addresses to hardware addresses: ARP on a packet socket of
// its own (needs CAP_NET_RAW), the same through the ARP helper program (which holds that capability
// instead of the program), or the kernel's own resolution read from the neighbour table.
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
// Fills the index and our hardware address of the interface `name` from a getifaddrs list; false when
// the list holds no link of that name. *loopback: whether it is the loopback interface.
bool linkOf(const ifaddrs *list, const char *name, Route *route, bool *loopback);

// A query still waiting for its answer.
struct Pending
{
    ArpQuery *query;
    Route route;
    int tries = 0;        // requests sent so far
    double due = 0.0;     // when the next request goes out, or the current try has passed
    double askedAt = 0.0; // when the first request went out
    bool stale = false;   // the kernel held an old entry for it (neighbour table only)
};

// Sets when each query's first request goes out: one every kRequestGapSeconds from now on.
void schedule(Pending *pending, int count);
// When a query that has had all its `tries` needs attention next: at its due time, but as silent only
// once no answer has come for a while (a busy network answers late), and never much later.
double attentionTime(const Pending &p, int tries, double lastAnswer);
// The earliest attention time of the queries that have not settled; false when all have settled.
bool nextDue(const Pending *pending, int count, int tries, double lastAnswer, double *due);

// Marks the query answered with the hardware address.
void answer(ArpQuery &query, const unsigned char *hardware, unsigned long length);
// Another reply for an answered query: kept when it carries a hardware address other than the first.
void answerAgain(ArpQuery &query, const unsigned char *hardware, unsigned long length);

// Waits for what the sweeps need: a descriptor to become readable, up to the time or a stop slice.
// True when it is readable.
bool waitReadable(int fd, double until);

// The loop both ways share: waits for answers until the next query needs attention (`receive(until,
// &answered)` reads them and returns true when any query settled), then asks a query (`ask(p)`, which
// sets its next due time) until it has had its `tries`, after which it settles as silent.
template <typename Receive, typename Ask>
void runQueries(Pending *pending, int count, int tries, const StopToken &token, ArpSettled settled,
                void *context, Receive receive, Ask ask)
{
    schedule(pending, count);
    double lastAnswer = 0.0;
    for (double due = 0.0; nextDue(pending, count, tries, lastAnswer, &due) && !token.stopped();) {
        bool answered = false;
        bool changed = receive(due, &answered);
        const double now = nowSeconds();
        if (answered)
            lastAnswer = now;
        for (int i = 0; i < count; ++i) {
            Pending &p = pending[i];
            if (p.query->settled || now < attentionTime(p, tries, lastAnswer))
                continue;
            if (p.tries < tries) {
                if (p.tries == 0)
                    p.askedAt = now;
                ask(p, now);
                ++p.tries;
            } else {
                p.query->settled = true;
                changed = true;
            }
        }
        if (changed)
            settled(context);
    }
}

// Answers the pending query that a received frame replies to: an ARP reply for IPv4 whose sender is
// the query's address, received on the interface that routes to it. True when one was answered.
bool answerReply(const void *frame, std::size_t length, int interfaceIndex, Pending *pending, int count);

// Resolves the pending queries with ARP requests and replies of our own; false (nothing done) when
// the process may not open a packet socket.
bool packetSweep(Pending *pending, int count, const StopToken &token, ArpSettled settled, void *context);
// A packet socket for ARP, bound to one interface when interfaceIndex > 0; -1 with errno on failure.
int openArpSocket(int interfaceIndex);
// The packet sweep on a socket from openArpSocket; the socket stays open.
void packetSweepOn(int s, Pending *pending, int count, const StopToken &token, ArpSettled settled,
                   void *context);

// Resolves the pending queries through the ARP helper program (arp_helper_posix.cpp). False when the
// helper cannot do it: not installed, not for these queries (one interface and the /24 of our own
// address only), or it failed or said anything malformed; the queries are then as they were before.
bool helperSweep(Pending *pending, int count, const StopToken &token, ArpSettled settled, void *context);

// Resolves the pending queries through the kernel: a datagram makes it ask, and an address counts
// only once the kernel has confirmed it after that (or the kernel still holds it as reachable).
void neighbourSweep(Pending *pending, int count, const StopToken &token, ArpSettled settled, void *context);

// Time-outs, chosen by measurement on the test LAN against arp-scan and nmap (see bench/): a reply
// that takes 150 ms still arrives within the first wait; one retry covers a lost request or reply.
inline constexpr int kFirstWaitMs = 220;
inline constexpr int kRetryWaitMs = 180;
// Requests go out one per millisecond rather than all at once: every device of the LAN (and many a
// switch or access point) has to look at every broadcast, and under a burst of hundreds the answers
// came so late that they were missed.
inline constexpr double kRequestGapSeconds = 0.001;
// An address counts as silent only after answers have stopped coming for this long, or this much
// past its own time at the latest.
inline constexpr double kQuietSeconds = 0.1;
inline constexpr double kMostLateSeconds = 2.0;

} // namespace netprobe::platform::posix
