// is_reachable and measure_latency: one TCP connect each, never used for data.
#include "netprobe.h"
#include "platform.h"
#include "tcp_connect.h"

namespace np = netprobe::platform;
using namespace netprobe;

namespace {
constexpr int kReachableWithinMs = 200;
}

extern "C" NETPROBE_API int is_reachable(const char *address, int port)
{
    const StopToken token;
    np::startSocketLayer();
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return 0;
    int result = 0;
    // No name lookup: anything but a dotted address is unusable, and nothing is sent for it.
    const np::Ipv4 target = np::parseDotted(address);
    if (target != np::kNoAddress) {
        np::setIoTimeouts(s, kReachableWithinMs);
        result = connect_within(s, target, port, kReachableWithinMs, token) >= 0.0 ? 1 : 0;
    }
    np::closeSocket(s);
    return result;
}

extern "C" NETPROBE_API double measure_latency(const char *host, int port)
{
    const StopToken token;
    np::startSocketLayer();
    np::Ipv4 target = 0;
    if (!np::resolveFirstIpv4(host, &target))
        return -1.0;
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return -1.0;
    // Name resolution stays outside the measured interval.
    double seconds = connect_within(s, target, port, kConnectLimitMs, token);
    // A handshake sent again measured the kernel's retry timer (a second or more), not the path: no
    // sample rather than a wrong one.
    if (seconds >= 0.0 && np::handshakeRetransmitted(s))
        seconds = -1.0;
    np::closeSocket(s);
    return seconds >= 0.0 ? seconds * 1000.0 : -1.0;
}
