// Sockets, clock and sleep on POSIX systems.
#include "platform.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/sockios.h>
#include <linux/tcp.h>
#endif

namespace netprobe::platform {

namespace {

// Socket holds the POSIX descriptor itself, so each function here casts it back to an int.
int fd(Socket socket)
{
    return static_cast<int>(socket);
}

// The address is stored as given, already in network order; only the port goes through htons,
// after truncation to 16 bits.
sockaddr_in target(Ipv4 address, int port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    return to;
}

} // namespace

void startSocketLayer() {}

Ipv4 parseDotted(const char *text)
{
    return text ? ::inet_addr(text) : kNoAddress;
}

// The SOCK_STREAM hint keeps one entry per address instead of one per socket type, and only the
// first IPv4 result is taken; on failure *address is left untouched.
bool resolveFirstIpv4(const char *host, Ipv4 *address)
{
    if (!host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

Socket openTcpSocket()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? kNoSocket : s;
}

void closeSocket(Socket socket)
{
    ::close(fd(socket));
}

// Linger on with a zero time makes close reset the connection and drop unsent data instead of
// closing gracefully.
void abortSocket(Socket socket)
{
    const linger now{1, 0};
    ::setsockopt(fd(socket), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd(socket));
}

// Shutting down both directions wakes a call blocked on this socket while the descriptor stays
// open and cannot be reused meanwhile.
void interruptSocket(Socket socket)
{
    ::shutdown(fd(socket), SHUT_RDWR);
}

bool setIoTimeouts(Socket socket, int milliseconds)
{
    // Example: 1500 ms gives 1 s and 500000 µs; both the receive and send time-outs must be set
    // for true.
    timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::setsockopt(fd(socket), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
           ::setsockopt(fd(socket), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

bool setBlocking(Socket socket, bool blocking)
{
    const int flags = ::fcntl(fd(socket), F_GETFL);
    return flags >= 0 &&
           ::fcntl(fd(socket), F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

ConnectStart startConnect(Socket socket, Ipv4 address, int port)
{
    const sockaddr_in to = target(address, port);
    if (::connect(fd(socket), reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return ConnectStart::Connected;
    // On a non-blocking socket EINPROGRESS means the handshake goes on; waitWritable and then
    // pendingError give its outcome.
    return errno == EINPROGRESS ? ConnectStart::InProgress : ConnectStart::Failed;
}

int waitWritable(Socket socket, int milliseconds)
{
    pollfd p{fd(socket), POLLOUT, 0};
    const int r = ::poll(&p, 1, milliseconds);
    // A signal counts as a time-out (0), so the caller waits again rather than failing.
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    return r == 0 ? 0 : 1;
}

int pendingError(Socket socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // A failing getsockopt returns its own errno, so the result is nonzero either way.
    if (::getsockopt(fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

bool handshakeRetransmitted(Socket socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    // tcpi_total_retrans counts every retransmitted segment so far; asked right after connecting,
    // that is the handshake.
    return ::getsockopt(fd(socket), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_total_retrans > 0;
}

void setReceiveBuffer(Socket socket, int bytes)
{
    ::setsockopt(fd(socket), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void setSendBuffer(Socket socket, int bytes)
{
    ::setsockopt(fd(socket), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

std::int64_t sendSome(Socket socket, const void *data, std::size_t length)
{
    ssize_t r;
    do {
        // MSG_NOSIGNAL turns a closed peer into -1 with EPIPE instead of SIGPIPE; fewer than
        // length bytes may be sent.
        r = ::send(fd(socket), data, length, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : r;
}

std::int64_t receiveSome(Socket socket, void *data, std::size_t length)
{
    ssize_t r;
    do {
        r = ::recv(fd(socket), data, length, 0);
    } while (r < 0 && errno == EINTR);
    // 0 means the peer closed; -1 covers errors and SO_RCVTIMEO expiring.
    return r < 0 ? -1 : r;
}

std::int64_t unsentBytes(Socket socket)
{
#if defined(__linux__)
    // SIOCOUTQ: bytes in the send queue that the peer has not acknowledged.
    int queued = 0;
    if (::ioctl(fd(socket), SIOCOUTQ, &queued) == 0 && queued > 0)
        return queued;
#else
    (void)socket;
#endif
    return 0;
}

std::int64_t acknowledgedBytes(Socket socket)
{
#if defined(__linux__)
    tcp_info info{};
    socklen_t length = sizeof info;
    // A kernel may return a shorter tcp_info without tcpi_bytes_acked; then the count is unknown
    // and -1 is returned.
    if (::getsockopt(fd(socket), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
        length >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
        return static_cast<std::int64_t>(info.tcpi_bytes_acked);
#else
    (void)socket;
#endif
    return -1;
}

double nowSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic time ignores wall-clock changes, so only differences between two readings mean
    // anything.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void sleepMilliseconds(int milliseconds)
{
    timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so after a signal only the remainder is slept;
    // 2500 ms starts as 2 s and 500000000 ns.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace netprobe::platform
