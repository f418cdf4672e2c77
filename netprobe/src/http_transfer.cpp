/*
 * Sets up TCP connections for the throughput tests, writes their GET or POST request heads,
 * converts byte counts to Mbps, and tracks how much of an upload body the peer has acknowledged.
 * UploadTally is built on the connected socket before the request is sent. It is then told the
 * request's size and each accepted send, and publishes only the increase of its delivered figure
 * into a shared atomic counter, so each byte is added once.
 */
#include "http_transfer.h"

#include "tcp_connect.h"

#include <cstdio>
#include <cstring>

namespace netprobe {

namespace np = platform;

np::Socket connect_to_host(const char *host, int port, const StopToken &token)
{
    np::startSocketLayer();
    np::Ipv4 address = 0;
    if (!np::resolveFirstIpv4(host, &address))
        return np::kNoSocket;
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return np::kNoSocket;
    // A negative time means the connect failed or was stopped; closing here means callers only
    // ever get a connected socket or kNoSocket.
    if (connect_within(s, address, port, kConnectLimitMs, token) < 0.0) {
        np::closeSocket(s);
        return np::kNoSocket;
    }
    return s;
}

namespace {

std::int64_t send_request(np::Socket socket, const char *text)
{
    return np::sendSome(socket, text, std::strlen(text));
}

} // namespace

bool send_download_request(np::Socket socket, const char *path, const char *host)
{
    char request[kRequestBufferBytes];
    std::snprintf(request, sizeof request, "GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n", path,
                  host);
    return send_request(socket, request) != -1;
}

std::int64_t send_upload_request(np::Socket socket, const char *path, const char *host, std::int64_t length)
{
    char request[kRequestBufferBytes];
    std::snprintf(request, sizeof request,
                  "POST %s HTTP/1.1\r\nHost: %s\r\nContent-Length: %lld\r\nConnection: close\r\n\r\n", path,
                  host, static_cast<long long>(length));
    return send_request(socket, request);
}

double megabits_per_second(std::int64_t bytes, double seconds)
{
    // Example: 1,875,000 bytes in 1.5 s is 15,000,000 bits over 1,500,000, which is 10 Mbps.
    return static_cast<double>(bytes) * 8.0 / (seconds * 1000000.0);
}

UploadTally::UploadTally(np::Socket socket) : m_socket(socket), m_baseline(np::acknowledgedBytes(socket)) {}

std::int64_t UploadTally::delivered()
{
    const std::int64_t acknowledged = np::acknowledgedBytes(m_socket);
    // Bytes acknowledged since construction, less the request head; if either reading is negative,
    // the accepted total is used instead.
    std::int64_t now =
        acknowledged >= 0 && m_baseline >= 0 ? acknowledged - m_baseline - m_request : m_accepted;
    if (now > m_accepted)
        now = m_accepted; // the acknowledgement of our closing FIN
    // Keeps the figure from ever decreasing, even if a later reading comes out lower.
    if (now > m_delivered)
        m_delivered = now;
    return m_delivered;
}

void UploadTally::publish(std::atomic<std::int64_t> &counter)
{
    const std::int64_t total = delivered();
    // Only growth since the last publish is added, so repeated calls never count a byte twice.
    if (total > m_published) {
        counter.fetch_add(total - m_published, std::memory_order_relaxed);
        m_published = total;
    }
}

void UploadTally::drain(double deadline, const StopToken &token, std::atomic<std::int64_t> *counter)
{
    // There is no event for "send queue empty"; 1 ms steps keep the end time exact at any link speed.
    while (np::unsentBytes(m_socket) > 0 && np::nowSeconds() <= deadline && !token.stopped()) {
        if (counter)
            publish(*counter);
        np::sleepMilliseconds(1);
    }
    if (counter)
        publish(*counter);
}

} // namespace netprobe
