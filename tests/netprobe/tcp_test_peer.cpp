/*
 * A threaded TCP server for tests that listens inside a network namespace. listen() creates the
 * socket while in the namespace, then starts acceptLoop, which gives each connection its own
 * thread running serve(). serve() reads the request head, records it and the body timing into that
 * connection's entry, and answers according to Behaviour. m_connections, m_fds and m_workers are
 * shared under m_mutex; m_stopping and m_released are atomics polled by every thread. stop()
 * writes to a self-pipe that is never drained, so every later poll wakes at once; it joins the
 * accept thread before the workers so no worker is added during the join.
 */
#include "tcp_test_peer.h"

#include "test_lan.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

TcpTestPeer::~TcpTestPeer()
{
    // Joins every thread before the members go away; a std::thread still joinable at destruction
    // would terminate the process.
    stop();
}

double TcpTestPeer::now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 3 s and 500000000 ns give 3.5.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool TcpTestPeer::listen(const QString &netns, const QString &address, int port, const Behaviour &behaviour)
{
    m_behaviour = behaviour;
    {
        // The socket is created while the scope is active; a socket keeps the namespace it was
        // created in, so bind and listen after the scope ends still act there.
        NetnsScope scope(netns);
        if (!scope.ok()) {
            m_error = QStringLiteral("cannot enter ") + netns;
            return false;
        }
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    // SO_REUSEADDR lets a later test bind the same port while earlier connections are still in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(quint16(port));
    inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::listen(m_listenFd, 64) != 0 || ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("cannot listen: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Started last, because acceptLoop polls the wake pipe that is created only just above.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void TcpTestPeer::acceptLoop()
{
    for (;;) {
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        // Checked after every wake, so the byte stop() writes ends the loop.
        if (m_stopping.load())
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Recorded as an ended connection at once, with no worker and no descriptor kept.
        if (m_behaviour.kind == Kind::CloseAtOnce) {
            std::lock_guard lock(m_mutex);
            Connection c;
            c.ended = true;
            m_connections.append(c);
            ::close(fd);
            continue;
        }
        std::lock_guard lock(m_mutex);
        // The index is the entry's position, which never shifts because entries are only appended;
        // serve() reaches its entry through it under the lock instead of holding a reference the
        // list could move.
        const int index = int(m_connections.size());
        m_connections.append(Connection{});
        m_fds.append(fd);
        m_workers.emplace_back([this, fd, index] { serve(fd, index); });
    }
}

void TcpTestPeer::serve(int fd, int index)
{
    QByteArray head;
    char buffer[65536];
    bool headDone = false;
    // Hold: the socket is not read, so data piles up in the kernel queue that unreadBytes()
    // measures. The loop re-checks every 20 ms, or at once after a stop wakes the pipe.
    if (m_behaviour.kind == Kind::Hold) {
        while (!m_released.load() && !m_stopping.load()) {
            pollfd p{m_wakePipe[0], POLLIN, 0};
            ::poll(&p, 1, 20);
        }
    }
    const double started = now();
    qint64 readTotal = 0;
    double resetAt = 0; // set once the request has arrived
    const auto resetDue = [&] { return resetAt > 0 && now() >= resetAt; };
    for (;;) {
        if (m_stopping.load())
            break;
        if (resetDue()) {
            reset(fd);
            break;
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // Once a reset is pending, poll times out every 10 ms so resetDue is seen; otherwise it
        // blocks until data arrives or stop wakes it.
        if (::poll(p, 2, resetAt > 0 ? 10 : -1) < 0 && errno != EINTR)
            break;
        // HUP and ERR pass through so recv returns 0 or -1 and the connection is marked ended.
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        std::size_t want = sizeof buffer;
        if (m_behaviour.kind == Kind::Sink && m_behaviour.readBytesPerSecond > 0) {
            // Paced reading: never ahead of the configured rate.
            const double due = started + double(readTotal) / double(m_behaviour.readBytesPerSecond);
            const double wait = due - now();
            if (wait > 0)
                ::usleep(useconds_t(wait * 1e6));
            want = 16384;
        }
        const ssize_t n = ::recv(fd, buffer, want, 0);
        if (n <= 0) {
            std::lock_guard lock(m_mutex);
            m_connections[index].ended = true;
            break;
        }
        readTotal += n;
        qint64 body = n;
        if (!headDone) {
            // The head gathers across reads until the blank line. Bytes past it count as body:
            // reads of 40 then 60 bytes with the terminator at 60 give a body of 100 - 64 = 36.
            head.append(buffer, n);
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            headDone = true;
            body = head.size() - (end + 4);
            head.truncate(end + 4);
            {
                std::lock_guard lock(m_mutex);
                m_connections[index].head = head;
            }
            if (m_behaviour.resetAfterMs > 0)
                resetAt = now() + m_behaviour.resetAfterMs / 1000.0;
            if (m_behaviour.kind == Kind::Respond) {
                // announcedBytes lets a test declare a Content-Length that differs from the bytes
                // actually sent.
                const qint64 announced =
                    m_behaviour.announcedBytes >= 0 ? m_behaviour.announcedBytes : m_behaviour.responseBytes;
                const QByteArray header = "HTTP/1.1 " + m_behaviour.status +
                                          "\r\nContent-Length: " + QByteArray::number(announced) + "\r\n\r\n";
                ::send(fd, header.constData(), size_t(header.size()), MSG_NOSIGNAL);
                QByteArray chunk(65536, 'x');
                // Sent in 64 KiB chunks. MSG_NOSIGNAL keeps a vanished client from raising
                // SIGPIPE; sending ends early on stop, a due reset or a failed send.
                for (qint64 left = m_behaviour.responseBytes;
                     left > 0 && !m_stopping.load() && !resetDue();) {
                    const ssize_t sent =
                        ::send(fd, chunk.constData(), size_t(qMin<qint64>(left, chunk.size())), MSG_NOSIGNAL);
                    if (sent <= 0)
                        break;
                    left -= sent;
                }
                if (resetDue()) {
                    reset(fd);
                    break;
                }
                ::shutdown(fd, SHUT_WR);
            }
        }
        if (body > 0) {
            const double t = now();
            std::lock_guard lock(m_mutex);
            Connection &c = m_connections[index];
            if (c.bodyBytes == 0)
                c.firstBodyAt = t;
            c.lastBodyAt = t;
            c.bodyBytes += body;
        }
    }
}

void TcpTestPeer::reset(int fd)
{
    // Closed with nothing lingering, so the client sees a reset; no longer ours to close at the end.
    std::lock_guard lock(m_mutex);
    // Lingering on with a zero timeout makes close() send RST instead of FIN. The fd leaves m_fds
    // so stop() does not close it a second time.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
    m_fds.removeOne(fd);
}

void TcpTestPeer::release()
{
    m_released.store(true);
}

void TcpTestPeer::stop()
{
    // m_listenFd is -1 before listen() and after a first stop(), which makes repeated calls do
    // nothing.
    if (m_listenFd < 0)
        return;
    m_stopping.store(true);
    if (m_wakePipe[1] >= 0)
        (void)!::write(m_wakePipe[1], "x", 1);
    // The accept thread is joined first so that m_workers stops growing.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::list<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        // The workers are swapped out under the lock but joined outside it, because serve() takes
        // m_mutex too.
        workers.swap(m_workers);
        // Wakes serving threads blocked in a send or receive.
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto &w : workers)
        w.join();
    // Only descriptors that were not reset are left here; they are closed after the workers are
    // joined, when no thread uses them any more.
    for (int fd : m_fds)
        ::close(fd);
    m_fds.clear();
    ::close(m_listenFd);
    m_listenFd = -1;
    for (int &fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

QList<TcpTestPeer::Connection> TcpTestPeer::connections() const
{
    std::lock_guard lock(m_mutex);
    // A copy taken under the lock, so callers never race the workers.
    return m_connections;
}

int TcpTestPeer::acceptedCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_connections.size());
}

bool TcpTestPeer::allEnded() const
{
    std::lock_guard lock(m_mutex);
    for (const Connection &c : m_connections) {
        if (!c.ended)
            return false;
    }
    // An empty list counts as all ended.
    return true;
}

qint64 TcpTestPeer::unreadBytes() const
{
    std::lock_guard lock(m_mutex);
    qint64 total = 0;
    for (int fd : m_fds) {
        int queued = 0;
        // SIOCINQ gives the bytes queued and not yet read; a failing ioctl adds nothing.
        if (::ioctl(fd, SIOCINQ, &queued) == 0)
            total += queued;
    }
    return total;
}
