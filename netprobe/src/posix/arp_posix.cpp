// ARP sweeps on Linux: our own packet socket when the process may open one, else the ARP helper
// program when it is installed with the capability, else the kernel's neighbour resolution. All three
// give the same answer.
#include "arp_posix.h"

#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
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
    bool loopback = false;
    const bool found = name && linkOf(list, name, route, &loopback) && (!loopback || route->source == target);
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

// Whether the interface still exists, is up and has a carrier. An interface whose flags cannot be
// read is taken as up: only a link seen down voids a sweep.
bool linkStillUp(int interfaceIndex)
{
    char name[IF_NAMESIZE] = {};
    if (!::if_indextoname(static_cast<unsigned>(interfaceIndex), name))
        return false;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return true;
    ifreq request{};
    std::memcpy(request.ifr_name, name, sizeof name);
    const bool read = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
    ::close(s);
    return !read || ((request.ifr_flags & IFF_UP) != 0 && (request.ifr_flags & IFF_RUNNING) != 0);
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
    if (waiting == 0)
        return;
    if (!posix::packetSweep(pending, waiting, token, settled, context) &&
        !posix::helperSweep(pending, waiting, token, settled, context))
        posix::neighbourSweep(pending, waiting, token, settled, context);
    // A link that went down during the sweep leaves every later address silent: what was found is no
    // picture of the network, so none of it is given (the caller sees nothing at all, not a few hosts).
    if (!posix::linkStillUp(pending[0].route.interfaceIndex)) {
        for (int i = 0; i < count; ++i) {
            queries[i].answered = false;
            queries[i].length = 0;
        }
    }
}

} // namespace netprobe::platform
