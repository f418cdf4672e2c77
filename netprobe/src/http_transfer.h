#pragma once

#include "platform.h"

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

// A connected TCP socket, or kNoSocket.
platform::Socket connect_to_host(const char *host, int port);

bool send_download_request(platform::Socket socket, const char *path, const char *host);
bool send_upload_request(platform::Socket socket, const char *path, const char *host, std::int64_t length);

// Rate in Mbps, decimal.
double megabits_per_second(std::int64_t bytes, double seconds);

// Upload bytes that have reached the peer: what send accepted minus what the socket still holds.
// Counting at send time would include up to the whole send buffer that is still waiting to leave.
class UploadTally
{
public:
    void accepted(std::int64_t bytes) { m_accepted += bytes; }
    std::int64_t acceptedTotal() const { return m_accepted; }
    // Bytes delivered so far; never decreases.
    std::int64_t delivered(platform::Socket socket);
    // Waits until everything accepted has left the socket, the clock passes the deadline or stop is
    // set; added, when given, receives every newly delivered byte count.
    void drain(platform::Socket socket, double deadline, const std::atomic<bool> *stop,
               std::atomic<std::int64_t> *added);
    // Adds what was delivered since the last call to the counter.
    void publish(platform::Socket socket, std::atomic<std::int64_t> &counter);

private:
    std::int64_t m_accepted = 0;
    std::int64_t m_delivered = 0;
    std::int64_t m_published = 0;
};

} // namespace netprobe
