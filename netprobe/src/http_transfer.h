#pragma once

#include "platform.h"
#include "probe_stop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// What the single- and multi-connection throughput tests share: constants, connecting, the two
// requests, and counting upload bytes only once they have left the socket.
namespace netprobe {

inline constexpr double kTestWindowSeconds = 15.0;
inline constexpr int kSocketBufferBytes = 1048576;
inline constexpr std::size_t kRequestBufferBytes = 1024;
inline constexpr std::size_t kChunkBytes = 65536;
inline constexpr std::int64_t kSingleUploadBytes = 10485760;
inline constexpr std::int64_t kMultiUploadBytes = 104857600; // 1,600 whole chunks per connection

// A TCP socket connected within the connect limit, or kNoSocket.
platform::Socket connect_to_host(const char *host, int port, const StopToken &token);

bool send_download_request(platform::Socket socket, const char *path, const char *host);
// Bytes of the request sent, or -1.
std::int64_t send_upload_request(platform::Socket socket, const char *path, const char *host,
                                 std::int64_t length);

// Rate in Mbps, decimal.
double megabits_per_second(std::int64_t bytes, double seconds);

// Upload body bytes that have reached the peer: what it acknowledged, less the request head.
// Counting at send time would include up to the whole send buffer still waiting to leave, and bytes
// a closed connection threw away. Where acknowledgements cannot be read, bytes count when accepted.
class UploadTally
{
public:
    // Made before the request is sent, so that only what follows counts.
    explicit UploadTally(platform::Socket socket);
    void requestSent(std::int64_t bytes) { m_request = bytes; }
    void accepted(std::int64_t bytes) { m_accepted += bytes; }
    std::int64_t acceptedTotal() const { return m_accepted; }
    // Body bytes delivered so far; never decreases, never exceeds what was accepted.
    std::int64_t delivered();
    // Adds what was delivered since the last call to the counter.
    void publish(std::atomic<std::int64_t> &counter);
    // Waits while the socket still holds data, until the deadline or a stop; every newly delivered
    // byte goes to the counter when one is given.
    void drain(double deadline, const StopToken &token, std::atomic<std::int64_t> *counter);

private:
    platform::Socket m_socket;
    std::int64_t m_baseline;
    std::int64_t m_request = 0;
    std::int64_t m_accepted = 0;
    std::int64_t m_delivered = 0;
    std::int64_t m_published = 0;
};

} // namespace netprobe
