/*
 * Times a single TCP connect. The socket is made non-blocking and the connect is started. A
 * connect still in progress is polled for writability in slices of at most kStopSliceMs until it
 * completes, the deadline passes, an error occurs or a stop is seen. Only a success that also
 * restores blocking mode returns the elapsed seconds.
 */
#include "tcp_connect.h"

namespace netprobe {

namespace np = platform;

double connect_within(np::Socket socket, np::Ipv4 address, int port, int milliseconds, const StopToken &token)
{
    if (!np::setBlocking(socket, false))
        return -1.0;
    const double t0 = np::nowSeconds();
    double seconds = -1.0;
    switch (np::startConnect(socket, address, port)) {
    case np::ConnectStart::Connected:
        seconds = np::nowSeconds() - t0;
        break;
    case np::ConnectStart::InProgress:
        // In slices, so that a stop is noticed even where closing the socket would not wake the wait.
        for (const double deadline = t0 + milliseconds / 1000.0; !token.stopped();) {
            // Rounds up: 0.4 ms left gives 1, so a sub-millisecond remainder still gets one wait.
            const int left = static_cast<int>((deadline - np::nowSeconds()) * 1000.0 + 0.999);
            if (left <= 0)
                break;
            const int ready = np::waitWritable(socket, left < kStopSliceMs ? left : kStopSliceMs);
            if (ready < 0)
                break;
            if (ready == 1) {
                const double t1 = np::nowSeconds();
                if (np::pendingError(socket) == 0)
                    seconds = t1 - t0;
                break;
            }
        }
        break;
    case np::ConnectStart::Failed:
        break;
    }
    if (seconds < 0.0 || !np::setBlocking(socket, true))
        return -1.0;
    return seconds;
}

} // namespace netprobe
