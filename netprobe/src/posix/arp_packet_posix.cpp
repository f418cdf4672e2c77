// ARP request and reply on a packet socket (CAP_NET_RAW), with a short wait and one retry.
#include "arp_posix.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <net/ethernet.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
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

// Waits up to the time for a reply from the target; true with its hardware address.
bool awaitReply(int s, Ipv4 target, int milliseconds, unsigned char (&hardware)[8], unsigned long *length,
                const StopToken &token)
{
    const double deadline = nowSeconds() + milliseconds / 1000.0;
    for (;;) {
        const int left = static_cast<int>((deadline - nowSeconds()) * 1000.0 + 0.999);
        if (left <= 0 || token.stopped())
            return false;
        pollfd p{s, POLLIN, 0};
        const int r = ::poll(&p, 1, left < kStopSliceMs ? left : kStopSliceMs);
        if (r < 0 && errno != EINTR)
            return false;
        if (r <= 0)
            continue;
        ArpFrame frame{};
        const ssize_t n = ::recv(s, &frame, sizeof frame, MSG_DONTWAIT);
        if (n < static_cast<ssize_t>(sizeof frame.header) || ntohs(frame.header.ar_op) != ARPOP_REPLY ||
            ntohs(frame.header.ar_pro) != ETH_P_IP || frame.header.ar_pln != 4 || frame.header.ar_hln > 8)
            continue;
        const unsigned hl = frame.header.ar_hln;
        if (n < static_cast<ssize_t>(sizeof frame.header + 2 * hl + 8) ||
            std::memcmp(frame.body + hl, &target, 4) != 0)
            continue;
        std::memset(hardware, 0, sizeof hardware);
        std::memcpy(hardware, frame.body, hl);
        *length = hl;
        return true;
    }
}

} // namespace

ArpOutcome packetArp(const Route &route, Ipv4 target, unsigned char (&hardware)[8], unsigned long *length,
                     const StopToken &token)
{
    // Opened without a protocol and bound once with it: binding a socket that already listens on every
    // interface would first unhook it and wait for an RCU grace period.
    const int s = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return errno == EPERM || errno == EACCES ? ArpOutcome::NotPermitted : ArpOutcome::Silent;
    // Bound before the request goes out, so that no early reply is missed.
    sockaddr_ll local{};
    local.sll_family = AF_PACKET;
    local.sll_protocol = htons(ETH_P_ARP);
    local.sll_ifindex = route.interfaceIndex;
    ArpOutcome outcome = ArpOutcome::Silent;
    if (::bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0) {
        for (const int wait : {kFirstWaitMs, kRetryWaitMs}) {
            if (sendRequest(s, route, target) && awaitReply(s, target, wait, hardware, length, token)) {
                outcome = ArpOutcome::Answered;
                break;
            }
        }
    }
    ::close(s);
    return outcome;
}

} // namespace netprobe::platform::posix
