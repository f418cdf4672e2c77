// ARP without CAP_NET_RAW: a datagram to the target makes the kernel send its own ARP request, and
// the neighbour table, watched through rtnetlink, tells the answer.
#include "arp_posix.h"

#include <cerrno>
#include <cstring>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netprobe::platform::posix {

namespace {

enum class Entry { Unknown, Answered, Failed };

constexpr unsigned kKnownStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

// Looks through one batch of netlink messages for the target's neighbour entry.
Entry readEntries(const char *data, std::size_t size, const Route &route, Ipv4 target,
                  unsigned char (&hardware)[8], unsigned long *length, bool *dumpDone)
{
    Entry result = Entry::Unknown;
    auto left = static_cast<unsigned int>(size);
    for (auto *h = reinterpret_cast<const nlmsghdr *>(data); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
            *dumpDone = true;
            continue;
        }
        if (h->nlmsg_type != RTM_NEWNEIGH)
            continue;
        const auto *nd = static_cast<const ndmsg *>(NLMSG_DATA(h));
        if (nd->ndm_family != AF_INET || nd->ndm_ifindex != route.interfaceIndex)
            continue;
        const rtattr *dst = nullptr;
        const rtattr *lladdr = nullptr;
        unsigned int attrLeft = RTM_PAYLOAD(h);
        for (auto *a = reinterpret_cast<const rtattr *>(reinterpret_cast<const char *>(nd) +
                                                        NLMSG_ALIGN(sizeof *nd));
             RTA_OK(a, attrLeft); a = RTA_NEXT(a, attrLeft)) {
            if (a->rta_type == NDA_DST)
                dst = a;
            else if (a->rta_type == NDA_LLADDR)
                lladdr = a;
        }
        if (!dst || RTA_PAYLOAD(dst) != 4 || std::memcmp(RTA_DATA(dst), &target, 4) != 0)
            continue;
        if ((nd->ndm_state & kKnownStates) && lladdr && RTA_PAYLOAD(lladdr) <= 8) {
            std::memset(hardware, 0, sizeof hardware);
            std::memcpy(hardware, RTA_DATA(lladdr), RTA_PAYLOAD(lladdr));
            *length = RTA_PAYLOAD(lladdr);
            result = Entry::Answered;
        } else if (nd->ndm_state & NUD_FAILED) {
            result = Entry::Failed;
        }
    }
    return result;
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

// Receives what is queued (waiting up to the time for the first message) and scans it.
Entry receiveEntries(int s, int milliseconds, const Route &route, Ipv4 target, unsigned char (&hardware)[8],
                     unsigned long *length, bool *dumpDone)
{
    pollfd p{s, POLLIN, 0};
    const int r = ::poll(&p, 1, milliseconds);
    if (r <= 0)
        return Entry::Unknown;
    alignas(nlmsghdr) char buffer[16384];
    const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == ENOBUFS) {
        // Notifications were lost while many lookups ran at once: ask for the whole table again.
        requestDump(s);
        return Entry::Unknown;
    }
    if (n <= 0)
        return errno == EAGAIN || errno == EINTR ? Entry::Unknown : Entry::Failed;
    return readEntries(buffer, static_cast<std::size_t>(n), route, target, hardware, length, dumpDone);
}

void triggerResolution(Ipv4 target)
{
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9); // discard
    to.sin_addr.s_addr = target;
    const char nothing = 0;
    ::sendto(udp, &nothing, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(udp);
}

} // namespace

bool neighbourArp(const Route &route, Ipv4 target, unsigned char (&hardware)[8], unsigned long *length,
                  const StopToken &token)
{
    const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (s < 0)
        return false;
    // Subscribed before the kernel asks, so that the change of the entry cannot be missed.
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_NEIGH;
    Entry entry = Entry::Unknown;
    if (::bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 && requestDump(s)) {
        // What the kernel already knows answers at once.
        bool dumpDone = false;
        const double dumpDeadline = nowSeconds() + kNeighbourWaitMs / 1000.0;
        while (!dumpDone && entry != Entry::Answered && nowSeconds() < dumpDeadline && !token.stopped())
            entry = receiveEntries(s, kStopSliceMs, route, target, hardware, length, &dumpDone);
        // A failed entry from an earlier lookup says nothing about now: ask again.
        if (entry != Entry::Answered && !token.stopped()) {
            entry = Entry::Unknown;
            triggerResolution(target);
            const double deadline = nowSeconds() + kNeighbourWaitMs / 1000.0;
            for (;;) {
                const int left = static_cast<int>((deadline - nowSeconds()) * 1000.0 + 0.999);
                if (left <= 0 || entry != Entry::Unknown || token.stopped())
                    break;
                entry = receiveEntries(s, left < kStopSliceMs ? left : kStopSliceMs, route, target, hardware,
                                       length, &dumpDone);
            }
        }
    }
    ::close(s);
    return entry == Entry::Answered;
}

} // namespace netprobe::platform::posix
