#include "probe_stop.h"

#include "netprobe.h"

#include <mutex>

namespace netprobe {

namespace {

// The generation changes only under the mutex, so a socket registers either before a stop (and is
// woken by it) or after (and its owner sees the new generation at once).
std::mutex g_mutex;
std::atomic<std::uint64_t> g_generation{0};
StoppableSocket *g_sockets = nullptr;

} // namespace

StopToken::StopToken(const std::atomic<bool> *localStop)
    : m_generation(g_generation.load(std::memory_order_acquire)), m_localStop(localStop)
{
}

bool StopToken::stopped() const
{
    return g_generation.load(std::memory_order_acquire) != m_generation ||
           (m_localStop && m_localStop->load(std::memory_order_acquire));
}

StoppableSocket::StoppableSocket(platform::Socket socket, const StopToken &token)
    : m_socket(socket), m_generation(token.generation())
{
    std::lock_guard lock(g_mutex);
    m_next = g_sockets;
    if (m_next)
        m_next->m_previous = this;
    g_sockets = this;
    // A stop that came between the token and now would otherwise be missed.
    if (g_generation.load(std::memory_order_relaxed) != m_generation)
        platform::interruptSocket(m_socket);
}

StoppableSocket::~StoppableSocket()
{
    {
        std::lock_guard lock(g_mutex);
        if (m_previous)
            m_previous->m_next = m_next;
        else
            g_sockets = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
    }
    // Closed only once a stop can no longer reach it, so a stop never touches a reused descriptor.
    platform::abortSocket(m_socket);
}

void stop_running_probes()
{
    std::lock_guard lock(g_mutex);
    const std::uint64_t now = g_generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    for (StoppableSocket *s = g_sockets; s; s = s->m_next) {
        if (s->m_generation != now)
            platform::interruptSocket(s->m_socket);
    }
}

} // namespace netprobe

extern "C" NETPROBE_API void stop_all_probes(void)
{
    netprobe::stop_running_probes();
}
