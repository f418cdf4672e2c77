#include "http_transfer.h"

#include <cstdio>
#include <cstring>

namespace netprobe {

namespace np = platform;

np::Socket connect_to_host(const char *host, int port)
{
    np::startSocketLayer();
    np::Ipv4 address = 0;
    if (!np::resolveFirstIpv4(host, &address))
        return np::kNoSocket;
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return np::kNoSocket;
    if (!np::connectBlocking(s, address, port)) {
        np::closeSocket(s);
        return np::kNoSocket;
    }
    return s;
}

namespace {

bool send_request(np::Socket socket, const char *text)
{
    const std::size_t length = std::strlen(text);
    return np::sendSome(socket, text, length) != -1;
}

} // namespace

bool send_download_request(np::Socket socket, const char *path, const char *host)
{
    char request[kRequestBufferBytes];
    std::snprintf(request, sizeof request, "GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n", path, host);
    return send_request(socket, request);
}

bool send_upload_request(np::Socket socket, const char *path, const char *host, std::int64_t length)
{
    char request[kRequestBufferBytes];
    std::snprintf(request, sizeof request,
                  "POST %s HTTP/1.1\r\nHost: %s\r\nContent-Length: %lld\r\nConnection: close\r\n\r\n", path, host,
                  static_cast<long long>(length));
    return send_request(socket, request);
}

double megabits_per_second(std::int64_t bytes, double seconds)
{
    return static_cast<double>(bytes) * 8.0 / (seconds * 1000000.0);
}

std::int64_t UploadTally::delivered(np::Socket socket)
{
    const std::int64_t now = m_accepted - np::unsentBytes(socket);
    if (now > m_delivered)
        m_delivered = now;
    return m_delivered;
}

void UploadTally::publish(np::Socket socket, std::atomic<std::int64_t> &counter)
{
    const std::int64_t total = delivered(socket);
    if (total > m_published) {
        counter.fetch_add(total - m_published, std::memory_order_relaxed);
        m_published = total;
    }
}

void UploadTally::drain(np::Socket socket, double deadline, const std::atomic<bool> *stop,
                        std::atomic<std::int64_t> *added)
{
    // There is no event for "send queue empty"; 1 ms steps keep the end time exact at any link speed.
    while (delivered(socket) < m_accepted && np::nowSeconds() <= deadline &&
           !(stop && stop->load(std::memory_order_relaxed))) {
        if (added)
            publish(socket, *added);
        np::sleepMilliseconds(1);
    }
    if (added)
        publish(socket, *added);
}

} // namespace netprobe
