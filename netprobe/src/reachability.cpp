// is_reachable and measure_latency: one TCP connect each, never used for data.
#include "netprobe.h"
#include "platform.h"

namespace np = netprobe::platform;

namespace {
constexpr int kReachableWithinMs = 200;
}

extern "C" NETPROBE_API int is_reachable(const char *address, int port)
{
    np::startSocketLayer();
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return 0;
    int result = 0;
    // No name lookup: anything but a dotted address is unusable, and nothing is sent for it.
    const np::Ipv4 target = np::parseDotted(address);
    if (target != np::kNoAddress) {
        np::setIoTimeouts(s, kReachableWithinMs);
        np::setNonBlocking(s);
        switch (np::startConnect(s, target, port)) {
        case np::ConnectStart::Connected:
            result = 1;
            break;
        case np::ConnectStart::InProgress:
            result = np::waitWritable(s, kReachableWithinMs) == 1 && np::pendingError(s) == 0 ? 1 : 0;
            break;
        case np::ConnectStart::Failed:
            break;
        }
    }
    np::closeSocket(s);
    return result;
}

extern "C" NETPROBE_API double measure_latency(const char *host, int port)
{
    np::startSocketLayer();
    np::Ipv4 target = 0;
    if (!np::resolveFirstIpv4(host, &target))
        return -1.0;
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return -1.0;
    // Name resolution stays outside the measured interval.
    const double t0 = np::nowSeconds();
    const bool connected = np::connectBlocking(s, target, port);
    const double t1 = np::nowSeconds();
    np::closeSocket(s);
    return connected ? (t1 - t0) * 1000.0 : -1.0;
}
