// "Send one ARP request and wait for the hardware address" on Linux: our own packet socket when
// the process may open one, otherwise the kernel's neighbour resolution. Both give the same answer.
#include "arp_posix.h"

#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netprobe::platform {

namespace posix {

namespace {

// The interface that holds our source address, as getifaddrs lists it.
bool lookUpInterface(Ipv4 target, Route *route)
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    const char *name = nullptr;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
            reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr == route->source) {
            name = i->ifa_name;
            break;
        }
    }
    bool found = false;
    for (ifaddrs *i = list; name && i; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_PACKET && std::strcmp(i->ifa_name, name) == 0) {
            const auto *link = reinterpret_cast<const sockaddr_ll *>(i->ifa_addr);
            route->interfaceIndex = link->sll_ifindex;
            route->hardwareLength = link->sll_halen <= 8 ? link->sll_halen : 8;
            std::memcpy(route->hardware, link->sll_addr, route->hardwareLength);
            found = (i->ifa_flags & IFF_LOOPBACK) == 0 || route->source == target;
            break;
        }
    }
    ::freeifaddrs(list);
    return found;
}

// A sweep asks for the same interface 254 times within seconds; listing every interface each time
// costs more than the ARP request itself, so the last answer is kept for a second.
std::mutex g_interfaceMutex;
Route g_lastInterface;
double g_lastInterfaceAt = -10.0;
constexpr double kInterfaceCacheSeconds = 1.0;

bool findInterface(Ipv4 target, Route *route)
{
    std::lock_guard lock(g_interfaceMutex);
    const double now = nowSeconds();
    if (g_lastInterface.source == route->source && now - g_lastInterfaceAt < kInterfaceCacheSeconds &&
        route->source != target) {
        *route = g_lastInterface;
        return true;
    }
    if (!lookUpInterface(target, route))
        return false;
    g_lastInterface = *route;
    g_lastInterfaceAt = now;
    return true;
}

} // namespace

bool findRoute(Ipv4 target, Route *route)
{
    // A connected datagram socket makes the kernel pick the interface and source address; nothing is sent.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = target;
    sockaddr_in local{};
    socklen_t localLength = sizeof local;
    const bool routed = ::connect(probe, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0 &&
                        ::getsockname(probe, reinterpret_cast<sockaddr *>(&local), &localLength) == 0;
    ::close(probe);
    if (!routed)
        return false;
    route->source = local.sin_addr.s_addr;

    return findInterface(target, route);
}

} // namespace posix

bool requestHardwareAddress(Ipv4 address, unsigned char (&hardware)[8], unsigned long *length,
                            const StopToken &token)
{
    posix::Route route;
    if (address == kNoAddress || address == 0 || !posix::findRoute(address, &route))
        return false;
    if (route.source == address) {
        // Our own address: the answer is our own interface, as the platform's ARP call gives it.
        std::memcpy(hardware, route.hardware, sizeof hardware);
        *length = route.hardwareLength;
        return true;
    }
    switch (posix::packetArp(route, address, hardware, length, token)) {
    case posix::ArpOutcome::Answered:
        return true;
    case posix::ArpOutcome::Silent:
        return false;
    case posix::ArpOutcome::NotPermitted:
        break;
    }
    return posix::neighbourArp(route, address, hardware, length, token);
}

} // namespace netprobe::platform
