#pragma once

#include "platform.h"

#include <atomic>
#include <cstdint>

// stop_all_probes: every call remembers the stop generation it began in; a stop asked later ends it.
// A counter rather than a flag, so that a call started after the stop runs normally.
namespace netprobe {

class StopToken
{
public:
    // Also stops once *localStop turns true (a transfer's own end of run), when given.
    explicit StopToken(const std::atomic<bool> *localStop = nullptr);
    bool stopped() const;
    std::uint64_t generation() const { return m_generation; }

private:
    std::uint64_t m_generation;
    const std::atomic<bool> *m_localStop;
};

// Owns a transfer's connected socket and keeps it known to stop_all_probes, so that a stop wakes a
// thread blocked in a receive or send on it. At the end the socket is closed abortively: once the
// measurement is taken, nothing more of it may load the link.
class StoppableSocket
{
public:
    StoppableSocket(platform::Socket socket, const StopToken &token);
    ~StoppableSocket();
    StoppableSocket(const StoppableSocket &) = delete;
    StoppableSocket &operator=(const StoppableSocket &) = delete;
    platform::Socket socket() const { return m_socket; }

private:
    friend void stop_running_probes();
    platform::Socket m_socket;
    std::uint64_t m_generation;
    StoppableSocket *m_previous = nullptr;
    StoppableSocket *m_next = nullptr;
};

// Asks every call begun before now to end, and wakes the sockets they block on.
void stop_running_probes();

// Polling slice of waits that must notice a stop: stops take effect within about this long.
inline constexpr int kStopSliceMs = 50;

} // namespace netprobe
