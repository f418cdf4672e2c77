// ARP requests and replies on one packet socket (CAP_NET_RAW): every address is asked in quick
// succession, the silent ones once more after the first wait. The library and the ARP helper program
// (netprobe/helper) both sweep with this.
#include "arp_posix.h"

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netprobe::platform::posix {

namespace {

// ARP for IPv4 over a link with up to 8-byte hardware addresses: header, then sha, spa, tha, tpa.
struct ArpFrame
{
    arphdr header;
    unsigned char body[2 * 8 + 2 * 4];
};

bool sendRequest(int s, const Route &route, Ipv4 target)
{
    const unsigned hl = static_cast<unsigned>(route.hardwareLength);
    ArpFrame frame{};
    frame.header.ar_hrd = htons(ARPHRD_ETHER);
    frame.header.ar_pro = htons(ETH_P_IP);
    frame.header.ar_hln = static_cast<unsigned char>(hl);
    frame.header.ar_pln = 4;
    frame.header.ar_op = htons(ARPOP_REQUEST);
    unsigned char *p = frame.body;
    std::memcpy(p, route.hardware, hl);
    std::memcpy(p + hl, &route.source, 4);
    std::memset(p + hl + 4, 0, hl);
    std::memcpy(p + 2 * hl + 4, &target, 4);

    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_ARP);
    to.sll_ifindex = route.interfaceIndex;
    to.sll_halen = static_cast<unsigned char>(hl);
    std::memset(to.sll_addr, 0xFF, hl);
    const auto size = sizeof frame.header + 2 * hl + 8;
    return ::sendto(s, &frame, size, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) ==
           static_cast<ssize_t>(size);
}

// Reads every frame queued on the socket and answers the pending queries that they reply to.
// True when any query was answered.
bool readReplies(int s, Pending *pending, int count)
{
    bool any = false;
    for (;;) {
        ArpFrame frame{};
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(s, &frame, sizeof frame, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            return any;
        if (answerReply(&frame, static_cast<std::size_t>(n), from.sll_ifindex, pending, count))
            any = true;
    }
}

} // namespace

bool answerReply(const void *data, std::size_t length, int interfaceIndex, Pending *pending, int count)
{
    // A frame longer than an ARP packet for our addresses is read as far as one goes, as the socket does.
    ArpFrame frame{};
    if (length < sizeof frame.header)
        return false;
    if (length > sizeof frame)
        length = sizeof frame;
    std::memcpy(&frame, data, length);
    if (ntohs(frame.header.ar_op) != ARPOP_REPLY || ntohs(frame.header.ar_pro) != ETH_P_IP ||
        frame.header.ar_pln != 4 || frame.header.ar_hln > 8)
        return false;
    const unsigned hl = frame.header.ar_hln;
    if (length < sizeof frame.header + 2 * hl + 8)
        return false;
    Ipv4 sender = 0;
    std::memcpy(&sender, frame.body + hl, 4);
    for (int i = 0; i < count; ++i) {
        Pending &p = pending[i];
        if (p.query->address != sender || p.route.interfaceIndex != interfaceIndex)
            continue;
        if (!p.query->settled) {
            answer(*p.query, frame.body, hl);
            return true;
        }
        if (p.query->answered)
            answerAgain(*p.query, frame.body, hl);
        return false;
    }
    return false;
}

bool linkOf(const ifaddrs *list, const char *name, Route *route, bool *loopback)
{
    for (const ifaddrs *i = list; i; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_PACKET && std::strcmp(i->ifa_name, name) == 0) {
            const auto *link = reinterpret_cast<const sockaddr_ll *>(i->ifa_addr);
            route->interfaceIndex = link->sll_ifindex;
            route->hardwareLength = link->sll_halen <= 8 ? link->sll_halen : 8;
            std::memcpy(route->hardware, link->sll_addr, route->hardwareLength);
            *loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
            return true;
        }
    }
    return false;
}

int openArpSocket(int interfaceIndex)
{
    const int s = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (s < 0 || interfaceIndex <= 0)
        return s;
    sockaddr_ll local{};
    local.sll_family = AF_PACKET;
    local.sll_protocol = htons(ETH_P_ARP);
    local.sll_ifindex = interfaceIndex;
    if (::bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(s);
        errno = error;
        return -1;
    }
    return s;
}

void packetSweepOn(int s, Pending *pending, int count, const StopToken &token, ArpSettled settled,
                   void *context)
{
    // Our own requests would otherwise come back to us, hundreds of them.
    const int on = 1;
    ::setsockopt(s, SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on);
    // The socket listens before the first request goes out, so no early reply is missed.
    runQueries(
        pending, count, 2, token, settled, context,
        [s, pending, count](double until, bool *answered) {
            *answered = waitReadable(s, until) && readReplies(s, pending, count);
            return *answered;
        },
        [s](Pending &p, double now) {
            sendRequest(s, p.route, p.query->address);
            p.due = now + (p.tries == 0 ? kFirstWaitMs : kRetryWaitMs) / 1000.0;
        });
}

bool packetSweep(Pending *pending, int count, const StopToken &token, ArpSettled settled, void *context)
{
    const int s = openArpSocket(0);
    if (s < 0) {
        if (errno == EPERM || errno == EACCES)
            return false;
        for (int i = 0; i < count; ++i)
            pending[i].query->settled = true;
        settled(context);
        return true;
    }
    packetSweepOn(s, pending, count, token, settled, context);
    ::close(s);
    return true;
}

} // namespace netprobe::platform::posix
