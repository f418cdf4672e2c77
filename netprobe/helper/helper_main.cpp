// lanorix-arp-helper INTERFACE BASE: the device sweep's ARP requests for a program that may not open
// a packet socket itself (netprobe runs it; see arp_helper_protocol.h for what it prints).
//
// It is installed with one file capability, CAP_NET_RAW, so the program never needs any. What it does
// with it is kept small: it keeps no other capability, opens one ARP packet socket bound to INTERFACE,
// where BASE.0/24 must be configured, then drops that capability too; it sends only ARP requests for
// BASE.1 .. BASE.254 on that interface, at the library's own pace (the same sweep code), prints the
// answers and exits. An alarm ends it within a few seconds whatever happens.
#include "arp_helper_protocol.h"
#include "arp_posix.h"
#include "helper_arguments.h"
#include "probe_stop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace posix = netprobe::platform::posix;
namespace helper = netprobe::arp_helper;
using netprobe::platform::ArpQuery;
using netprobe::platform::Ipv4;

// Exit codes: 0 the sweep ran; 2 wrong arguments; 3 it could not run (no capability, no socket).
constexpr int kUsage = 2;
constexpr int kCannot = 3;

// The process keeps only `keep` (a mask of capabilities 0..31) of what it was given, effective and
// permitted, and can never gain any again (no inheritable or ambient set, no new privileges).
bool keepOnlyCapabilities(std::uint32_t keep)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    keep &= data[0].permitted;
    __user_cap_data_struct reduced[2] = {};
    reduced[0].permitted = keep;
    reduced[0].effective = keep;
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0 &&
           ::syscall(SYS_capset, &header, reduced) == 0;
}

// The interface as the sweep needs it: our address in BASE.0/24 on it, its index and hardware address.
bool configuredRoute(const HelperArguments &arguments, posix::Route *route)
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    const std::uint32_t network =
        (std::uint32_t{arguments.base[0]} << 24) | (arguments.base[1] << 16) | (arguments.base[2] << 8);
    bool configured = false;
    for (const ifaddrs *i = list; i && !configured; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
            std::strcmp(i->ifa_name, arguments.interfaceName) == 0) {
            route->source = reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr;
            configured = (ntohl(route->source) & 0xFFFFFF00u) == network;
        }
    }
    bool loopback = true;
    configured = configured && posix::linkOf(list, arguments.interfaceName, route, &loopback) && !loopback;
    ::freeifaddrs(list);
    return configured;
}

bool writeAll(const char *text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

struct Report
{
    const ArpQuery *queries;
    int count;
    bool told[254];
};

// Prints every query that has settled since the last call.
void reportSettled(void *context)
{
    auto &report = *static_cast<Report *>(context);
    for (int i = 0; i < report.count; ++i) {
        if (!report.queries[i].settled || report.told[i])
            continue;
        char line[helper::kMaxLine];
        if (!writeAll(line, helper::formatLine(report.queries[i], line)))
            ::_exit(kCannot); // nobody reads any more
        report.told[i] = true;
    }
}

int fail(int code, const char *message)
{
    std::fprintf(stderr, "%s: %s\n", helper::kProgramName, message);
    return code;
}

int run(int argc, const char *const *argv)
{
    ::alarm(helper::kHelperSeconds);
    if (!keepOnlyCapabilities(1u << CAP_NET_RAW))
        return fail(kCannot, "cannot drop capabilities");
    HelperArguments arguments;
    if (!parseHelperArguments(argc, argv, &arguments))
        return fail(kUsage, "usage: lanorix-arp-helper INTERFACE BASE (e.g. wlan0 192.168.1)");
    posix::Route route;
    if (!configuredRoute(arguments, &route))
        return fail(kUsage, "BASE.0/24 is not configured on INTERFACE");
    const int s = posix::openArpSocket(route.interfaceIndex);
    const int openError = errno;
    if (!keepOnlyCapabilities(0))
        return fail(kCannot, "cannot drop capabilities");
    if (s < 0)
        return fail(kCannot, std::strerror(openError));

    static ArpQuery queries[254];
    static posix::Pending pending[254];
    static Report report;
    int count = 0;
    for (unsigned n = 1; n <= 254; ++n) {
        const Ipv4 address = htonl((ntohl(route.source) & 0xFFFFFF00u) | n);
        if (address == route.source)
            continue;
        queries[count].address = address;
        pending[count].query = &queries[count];
        pending[count].route = route;
        ++count;
    }
    report.queries = queries;
    report.count = count;
    const netprobe::StopToken never;
    posix::packetSweepOn(s, pending, count, never, reportSettled, &report);
    reportSettled(&report);
    ::close(s);
    return writeAll("done\n", 5) ? 0 : kCannot;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing to clean up; leave at once (a sanitizer's exit-time work would need the tracing that a
    // process started with a capability is denied).
    ::_exit(run(argc, argv));
}
