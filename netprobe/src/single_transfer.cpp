// perform_download_test_c and perform_upload_test_c: one connection, result only.
#include "http_transfer.h"
#include "netprobe.h"

#include <cstring>
#include <memory>
#include <new>

namespace np = netprobe::platform;
using namespace netprobe;

extern "C" NETPROBE_API double perform_download_test_c(const char *host, int port, const char *path)
{
    const StopToken token;
    const np::Socket connected = connect_to_host(host, port, token);
    if (connected == np::kNoSocket)
        return 0.0;
    // Wrapping the socket registers it with stop_running_probes, so a stop wakes a blocked
    // receive. Every return below, early ones included, unlinks and closes it through the
    // destructor.
    const StoppableSocket connection(connected, token);
    const np::Socket s = connection.socket();
    np::setReceiveBuffer(s, kSocketBufferBytes);
    // A peer that stops sending must not hold the test past its window.
    np::setIoTimeouts(s, static_cast<int>(kTestWindowSeconds * 1000));
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkBytes]);
    if (!buffer || !send_download_request(s, path, host))
        return 0.0;
    // The clock starts only after the request has gone out, so connecting and asking are not
    // measured.
    const double t0 = np::nowSeconds();
    std::int64_t total = 0;
    for (;;) {
        const std::int64_t n = np::receiveSome(s, buffer.get(), kChunkBytes);
        // Zero means the peer closed, and a negative value means an error or the timeout. Either
        // way the bytes counted so far are kept.
        if (n <= 0)
            break;
        total += n;
        // Checked after each chunk, so the interval can end a little past the window; t1 includes
        // that last receive.
        if (np::nowSeconds() - t0 > kTestWindowSeconds || token.stopped())
            break;
    }
    const double t1 = np::nowSeconds();
    return t1 - t0 > 0.0 ? megabits_per_second(total, t1 - t0) : 0.0;
}

extern "C" NETPROBE_API double perform_upload_test_c(const char *host, int port, const char *path)
{
    const StopToken token;
    const np::Socket connected = connect_to_host(host, port, token);
    if (connected == np::kNoSocket)
        return 0.0;
    const StoppableSocket connection(connected, token);
    const np::Socket s = connection.socket();
    np::setSendBuffer(s, kSocketBufferBytes);
    // A peer that stops reading must not hold the test past its window.
    np::setIoTimeouts(s, static_cast<int>(kTestWindowSeconds * 1000));
    std::unique_ptr<char[]> block(new (std::nothrow) char[kChunkBytes]);
    UploadTally tally(s);
    // -1 covers both a missing buffer and a failed request. Both return 0.0 before any timing
    // starts.
    const std::int64_t request = block ? send_upload_request(s, path, host, kSingleUploadBytes) : -1;
    if (request == -1)
        return 0.0;
    tally.requestSent(request);
    std::memset(block.get(), 'A', kChunkBytes);
    const double t0 = np::nowSeconds();
    bool failed = false;
    do {
        // Each send asks for at most what is still owed. With 10 bytes left and a larger chunk,
        // only 10 are offered, so the body never exceeds kSingleUploadBytes.
        const std::int64_t left = kSingleUploadBytes - tally.acceptedTotal();
        const std::int64_t n =
            np::sendSome(s, block.get(), left < static_cast<std::int64_t>(kChunkBytes) ? left : kChunkBytes);
        // A failed send skips the drain below, and the rate still uses what the tally has counted.
        if (n == -1) {
            failed = true;
            break;
        }
        tally.accepted(n);
        if (np::nowSeconds() - t0 > kTestWindowSeconds || token.stopped())
            break;
    } while (tally.acceptedTotal() < kSingleUploadBytes);
    // The body counts once it has left the socket, so the clock stops only then (within the window).
    if (!failed)
        tally.drain(t0 + kTestWindowSeconds, token, nullptr);
    const double t1 = np::nowSeconds();
    const std::int64_t delivered = tally.delivered();
    return t1 - t0 > 0.0 ? megabits_per_second(delivered, t1 - t0) : 0.0;
}
