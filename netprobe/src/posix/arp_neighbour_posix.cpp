// ARP without CAP_NET_RAW: a datagram to each address makes the kernel send its own ARP request, and
// the neighbour table, watched through rtnetlink, tells the answers. An entry the kernel learnt long
// ago proves nothing about now: it counts only when the kernel still holds it as reachable before we
// ask, or confirms it after we asked.
#include "arp_posix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netprobe::platform::posix {

namespace {

// One neighbour entry as rtnetlink reports it.
struct Entry
{
    int interfaceIndex = 0;
    Ipv4 address = 0;
    unsigned state = 0;
    const unsigned char *hardware = nullptr;
    unsigned long hardwareLength = 0;
    double confirmedAgo = -1.0; // seconds since the kernel last confirmed it; < 0: not told
};

// How long the kernel takes: between its requests for a new entry, and before it checks a stale one.
struct KernelTiming
{
    double retransmit = 1.0;
    double firstProbeDelay = 5.0;
};

double readSetting(const char *interfaceName, const char *setting, double scale, double fallback)
{
    char path[128];
    std::snprintf(path, sizeof path, "/proc/sys/net/ipv4/neigh/%s/%s", interfaceName, setting);
    std::FILE *f = std::fopen(path, "re");
    if (!f)
        return fallback;
    long value = 0;
    const bool ok = std::fscanf(f, "%ld", &value) == 1 && value >= 0;
    std::fclose(f);
    // Bounded, so that an odd setting cannot hold a sweep for long.
    return ok && value * scale <= 10.0 ? value * scale : fallback;
}

KernelTiming readTiming(int interfaceIndex)
{
    KernelTiming timing;
    char name[IF_NAMESIZE] = {};
    if (!::if_indextoname(static_cast<unsigned>(interfaceIndex), name))
        return timing;
    timing.retransmit = readSetting(name, "retrans_time_ms", 0.001, timing.retransmit);
    timing.firstProbeDelay = readSetting(name, "delay_first_probe_time", 1.0, timing.firstProbeDelay);
    return timing;
}

bool parseEntry(const nlmsghdr *h, Entry *entry)
{
    if (h->nlmsg_type != RTM_NEWNEIGH)
        return false;
    const auto *nd = static_cast<const ndmsg *>(NLMSG_DATA(h));
    if (nd->ndm_family != AF_INET)
        return false;
    *entry = Entry{};
    entry->interfaceIndex = nd->ndm_ifindex;
    entry->state = nd->ndm_state;
    bool hasAddress = false;
    unsigned int left = RTM_PAYLOAD(h);
    for (auto *a =
             reinterpret_cast<const rtattr *>(reinterpret_cast<const char *>(nd) + NLMSG_ALIGN(sizeof *nd));
         RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        if (a->rta_type == NDA_DST && RTA_PAYLOAD(a) == 4) {
            std::memcpy(&entry->address, RTA_DATA(a), 4);
            hasAddress = true;
        } else if (a->rta_type == NDA_LLADDR && RTA_PAYLOAD(a) <= 8) {
            entry->hardware = static_cast<const unsigned char *>(RTA_DATA(a));
            entry->hardwareLength = RTA_PAYLOAD(a);
        } else if (a->rta_type == NDA_CACHEINFO && RTA_PAYLOAD(a) >= sizeof(nda_cacheinfo)) {
            nda_cacheinfo info;
            std::memcpy(&info, RTA_DATA(a), sizeof info);
            static const long ticks = ::sysconf(_SC_CLK_TCK);
            entry->confirmedAgo =
                static_cast<double>(info.ndm_confirmed) / static_cast<double>(ticks > 0 ? ticks : 100);
        }
    }
    return hasAddress;
}

bool requestDump(int s)
{
    struct
    {
        nlmsghdr header;
        ndmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.body.ndm_family = AF_INET;
    return ::send(s, &request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
}

Pending *find(Pending *pending, int count, const Entry &entry)
{
    for (int i = 0; i < count; ++i) {
        Pending &p = pending[i];
        if (!p.query->settled && p.query->address == entry.address &&
            p.route.interfaceIndex == entry.interfaceIndex)
            return &p;
    }
    return nullptr;
}

// Reads what is queued and judges each entry of a pending query. Sets *dumpDone at the end of a
// dump; asks for a new dump when notifications were lost. True when any query settled.
template <typename Judge> bool receiveEntries(int s, Pending *pending, int count, bool *dumpDone, Judge judge)
{
    bool changed = false;
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            // Notifications were lost while the kernel resolved many addresses: read the whole table again.
            if (errno == ENOBUFS)
                requestDump(s);
            return changed;
        }
        auto left = static_cast<unsigned int>(n);
        for (auto *h = reinterpret_cast<const nlmsghdr *>(buffer); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                *dumpDone = true;
                continue;
            }
            Entry entry;
            if (!parseEntry(h, &entry))
                continue;
            if (Pending *p = find(pending, count, entry))
                changed = judge(*p, entry) || changed;
        }
    }
}

bool usable(const Entry &entry)
{
    return entry.hardware && entry.hardwareLength > 0;
}

} // namespace

void neighbourSweep(Pending *pending, int count, const StopToken &token, ArpSettled settled, void *context)
{
    const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Subscribed before the kernel asks, so that no change of an entry can be missed.
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_NEIGH;
    if (s < 0 || udp < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        !requestDump(s)) {
        for (int i = 0; i < count; ++i)
            pending[i].query->settled = true;
        settled(context);
        if (s >= 0)
            ::close(s);
        if (udp >= 0)
            ::close(udp);
        return;
    }

    // What the kernel holds before we ask: an entry confirmed within its reachable time counts at
    // once; a stale one (possibly of a device that left hours ago) must be confirmed anew. The same
    // holds for an entry that changes after the dump but before its address is asked (a device that
    // asked for us, say, which leaves a stale entry the kernel will check only after its delay).
    const auto beforeAsking = [](Pending &p, const Entry &e) {
        if ((e.state & (NUD_REACHABLE | NUD_PERMANENT)) && usable(e)) {
            answer(*p.query, e.hardware, e.hardwareLength);
            return true;
        }
        p.stale = (e.state & (NUD_STALE | NUD_DELAY | NUD_PROBE)) != 0;
        return false;
    };
    bool dumpDone = false;
    const double dumpDeadline = nowSeconds() + (kFirstWaitMs + kRetryWaitMs) / 1000.0;
    bool changed = false;
    while (!dumpDone && nowSeconds() < dumpDeadline && !token.stopped()) {
        if (waitReadable(s, dumpDeadline))
            changed = receiveEntries(s, pending, count, &dumpDone, beforeAsking) || changed;
    }
    if (changed)
        settled(context);

    // The kernel asks for a new entry at once and again every retransmit interval; a stale entry it
    // checks only after its first-probe delay. Each gets the time for one repeat and a late answer.
    const KernelTiming timing = readTiming(pending[0].route.interfaceIndex);
    runQueries(
        pending, count, 1, token, settled, context,
        [s, pending, count, &dumpDone, &beforeAsking](double until, bool *answered) {
            return waitReadable(s, until) &&
                   receiveEntries(
                       s, pending, count, &dumpDone, [answered, &beforeAsking](Pending &p, const Entry &e) {
                           if (p.tries == 0) {
                               const bool known = beforeAsking(p, e);
                               *answered = *answered || known;
                               return known;
                           }
                           // Confirmed since we asked (the kernel counts in ticks of 10 ms).
                           const bool confirmedSince =
                               e.confirmedAgo < 0.0 || e.confirmedAgo <= nowSeconds() - p.askedAt + 0.01;
                           if ((e.state & (NUD_REACHABLE | NUD_PERMANENT)) && usable(e) && confirmedSince) {
                               answer(*p.query, e.hardware, e.hardwareLength);
                               *answered = true;
                               return true;
                           }
                           if (e.state & NUD_FAILED) {
                               p.query->settled = true;
                               return true;
                           }
                           return false;
                       });
        },
        [udp, timing](Pending &p, double now) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(9); // discard
            to.sin_addr.s_addr = p.query->address;
            const char nothing = 0;
            ::sendto(udp, &nothing, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&to), sizeof to);
            p.due =
                now + (p.stale ? timing.firstProbeDelay : 0.0) + timing.retransmit + kRetryWaitMs / 1000.0;
        });
    ::close(udp);
    ::close(s);
}

} // namespace netprobe::platform::posix
