#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

// A TCP server for the throughput tests, listening on a test LAN host, that records what each
// connection sent and behaves as the test needs: it reads everything, answers with a fixed response,
// closes at once, or holds the connection without reading until released.
class TcpTestPeer
{
public:
    enum class Kind { Sink, Respond, CloseAtOnce, Hold };
    struct Behaviour
    {
        Kind kind = Kind::Sink;
        qint64 responseBytes = 0;      // Respond: body bytes after a short header, then close
        qint64 readBytesPerSecond = 0; // Sink: reading pace; 0 reads as fast as it can
        QByteArray status = "200 OK";  // Respond: the status line's code and reason
        qint64 announcedBytes = -1;    // Respond: the Content-Length sent; -1: responseBytes
        int resetAfterMs = 0;          // Respond, Sink: resets (RST) the connection this long after its
                                       // request arrived; 0: never
    };
    struct Connection
    {
        QByteArray head;        // request line and headers, up to and including the blank line
        qint64 bodyBytes = 0;   // everything read after the head
        double firstBodyAt = 0; // monotonic seconds
        double lastBodyAt = 0;
        bool ended = false; // the client closed (or reset) it
    };

    TcpTestPeer() = default;
    ~TcpTestPeer();
    TcpTestPeer(const TcpTestPeer &) = delete;
    TcpTestPeer &operator=(const TcpTestPeer &) = delete;

    // Listens on address:port inside the network namespace; false with the reason in error().
    bool listen(const QString &netns, const QString &address, int port, const Behaviour &behaviour);
    void release(); // Hold: start reading now
    void stop();    // closes everything; idempotent
    QString error() const { return m_error; }

    QList<Connection> connections() const;
    int acceptedCount() const;
    bool allEnded() const;
    // Bytes that arrived in the kernel but were not read yet, over every open connection (Hold).
    qint64 unreadBytes() const;

    static double now();

private:
    void acceptLoop();
    void serve(int fd, int index);
    void reset(int fd);

    Behaviour m_behaviour;
    QString m_error;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_released{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    QList<Connection> m_connections;
    std::list<std::thread> m_workers;
    QList<int> m_fds;
};
