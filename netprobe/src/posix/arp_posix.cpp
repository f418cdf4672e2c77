// ARP sweeps on Linux: our own packet socket when the process may open one, otherwise the kernel's
// neighbour resolution. Both give the same answer.
#include "arp_posix.h"

#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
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

void answer(ArpQuery &query, const unsigned char *hardware, unsigned long length)
{
    std::memset(query.hardware, 0, sizeof query.hardware);
    query.length = length <= sizeof query.hardware ? length : sizeof query.hardware;
    std::memcpy(query.hardware, hardware, query.length);
    query.answered = true;
    query.settled = true;
}

void schedule(Pending *pending, int count)
{
    const double start = nowSeconds();
    for (int i = 0; i < count; ++i)
        pending[i].due = start + i * kRequestGapSeconds;
}

double attentionTime(const Pending &p, int tries, double lastAnswer)
{
    if (p.tries < tries)
        return p.due;
    const double quiet = lastAnswer + kQuietSeconds;
    if (quiet <= p.due)
        return p.due;
    return quiet < p.due + kMostLateSeconds ? quiet : p.due + kMostLateSeconds;
}

bool nextDue(const Pending *pending, int count, int tries, double lastAnswer, double *due)
{
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (pending[i].query->settled)
            continue;
        const double t = attentionTime(pending[i], tries, lastAnswer);
        if (!any || t < *due)
            *due = t;
        any = true;
    }
    return any;
}

bool waitReadable(int fd, double until)
{
    const int left = static_cast<int>((until - nowSeconds()) * 1000.0 + 0.999);
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, left <= 0 ? 0 : (left < kStopSliceMs ? left : kStopSliceMs)) > 0;
}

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

void resolveHardwareAddresses(ArpQuery *queries, int count, const StopToken &token, ArpSettled settled,
                              void *context)
{
    if (count <= 0 || count > 256)
        return;
    posix::Pending pending[256];
    int waiting = 0;
    for (int i = 0; i < count; ++i) {
        ArpQuery &q = queries[i];
        posix::Route route;
        if (q.address == kNoAddress || q.address == 0 || !posix::findRoute(q.address, &route)) {
            q.settled = true;
        } else if (route.source == q.address) {
            // Our own address: the answer is our own interface, as the platform's ARP call gives it.
            posix::answer(q, route.hardware, route.hardwareLength);
        } else {
            pending[waiting].query = &q;
            pending[waiting].route = route;
            ++waiting;
        }
    }
    settled(context);
    if (waiting > 0 && !posix::packetSweep(pending, waiting, token, settled, context))
        posix::neighbourSweep(pending, waiting, token, settled, context);
}

} // namespace netprobe::platform
