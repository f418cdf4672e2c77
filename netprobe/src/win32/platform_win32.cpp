// The probes' platform layer on Windows: Winsock 2.2, SendARP, Windows threads and waits, and the
// performance counter.
// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>
#include <mstcpip.h>

#include "platform.h"
#include "probe_stop.h"

#include <cstring>
#include <new>

// Threads never need per-thread attach notifications; nothing else happens at load.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}

namespace netprobe::platform {

namespace {

SOCKET handle(Socket socket)
{
    return static_cast<SOCKET>(socket);
}

sockaddr_in target(Ipv4 address, int port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(static_cast<u_short>(port));
    return to;
}

bool tcpInfo(Socket socket, TCP_INFO_v0 *info)
{
    DWORD version = 0;
    DWORD returned = 0;
    return WSAIoctl(handle(socket), SIO_TCP_INFO, &version, sizeof version, info, sizeof *info, &returned,
                    nullptr, nullptr) == 0;
}

} // namespace

void startSocketLayer()
{
    // Never cleaned up: other calls of the library may still be using sockets.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

Ipv4 parseDotted(const char *text)
{
    return text ? inet_addr(text) : kNoAddress;
}

bool resolveFirstIpv4(const char *host, Ipv4 *address)
{
    const hostent *entry = host ? gethostbyname(host) : nullptr;
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0])
        return false;
    std::memcpy(address, entry->h_addr_list[0], 4);
    return true;
}

Socket openTcpSocket()
{
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

void closeSocket(Socket socket)
{
    closesocket(handle(socket));
}

void abortSocket(Socket socket)
{
    // A zero linger time makes closesocket a hard close: queued data is dropped and a reset sent. Without
    // per-connection TCP statistics, though, an upload has counted every byte the socket accepted, so
    // what is still queued must reach the peer: the close stays graceful (the send buffer is small then).
    TCP_INFO_v0 info{};
    if (tcpInfo(socket, &info)) {
        const LINGER now{1, 0};
        setsockopt(handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&now), sizeof now);
    }
    closesocket(handle(socket));
}

void interruptSocket(Socket socket)
{
    // shutdown alone does not wake a blocked receive on Windows; cancelling the pending I/O does.
    shutdown(handle(socket), SD_BOTH);
    CancelIoEx(reinterpret_cast<HANDLE>(handle(socket)), nullptr);
}

bool setIoTimeouts(Socket socket, int milliseconds)
{
    const DWORD value = static_cast<DWORD>(milliseconds);
    return setsockopt(handle(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&value),
                      sizeof value) == 0 &&
           setsockopt(handle(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&value),
                      sizeof value) == 0;
}

bool setBlocking(Socket socket, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(handle(socket), FIONBIO, &nonBlocking) == 0;
}

ConnectStart startConnect(Socket socket, Ipv4 address, int port)
{
    const sockaddr_in to = target(address, port);
    if (connect(handle(socket), reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return ConnectStart::Connected;
    return WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::InProgress : ConnectStart::Failed;
}

int waitWritable(Socket socket, int milliseconds)
{
    // Windows reports a connect that failed in the error set, never as writable; without it a refused
    // connect would wait out the whole limit. pendingError tells the two outcomes apart.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_SET(handle(socket), &writable);
    FD_ZERO(&failed);
    FD_SET(handle(socket), &failed);
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const int r = select(0, nullptr, &writable, &failed, &limit);
    return r == SOCKET_ERROR ? -1 : (r == 0 ? 0 : 1);
}

int pendingError(Socket socket)
{
    int error = 0;
    int length = sizeof error;
    if (getsockopt(handle(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

bool handshakeRetransmitted(Socket socket)
{
    // Per-connection statistics exist from Windows 10 version 1703; without them (older systems, Wine)
    // a lost handshake cannot be told apart and the connection counts as a clean one.
    TCP_INFO_v0 info{};
    return tcpInfo(socket, &info) && info.SynRetrans > 0;
}

void setReceiveBuffer(Socket socket, int bytes)
{
    setsockopt(handle(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>(&bytes), sizeof bytes);
}

void setSendBuffer(Socket socket, int bytes)
{
    // Without per-connection TCP statistics (Windows before 10 version 1703, Wine) uploads count bytes
    // as the socket accepts them, so whatever still waits in the send buffer would count before it left,
    // or when a transfer ends, although it never leaves. A small buffer keeps that to a few percent of a
    // test, at the cost of fast links with long round trips.
    constexpr int kUncountedSendBuffer = 64 * 1024;
    TCP_INFO_v0 info{};
    if (bytes > kUncountedSendBuffer && !tcpInfo(socket, &info))
        bytes = kUncountedSendBuffer;
    setsockopt(handle(socket), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>(&bytes), sizeof bytes);
}

std::int64_t sendSome(Socket socket, const void *data, std::size_t length)
{
    const int r = send(handle(socket), static_cast<const char *>(data), static_cast<int>(length), 0);
    return r == SOCKET_ERROR ? -1 : r;
}

std::int64_t receiveSome(Socket socket, void *data, std::size_t length)
{
    const int r = recv(handle(socket), static_cast<char *>(data), static_cast<int>(length), 0);
    return r == SOCKET_ERROR ? -1 : r;
}

std::int64_t unsentBytes(Socket socket)
{
    // Windows tells what is on the wire unacknowledged, not what still waits in the send buffer.
    TCP_INFO_v0 info{};
    return tcpInfo(socket, &info) ? static_cast<std::int64_t>(info.BytesInFlight) : 0;
}

std::int64_t acknowledgedBytes(Socket socket)
{
    // BytesOut counts retransmitted bytes again (as the TCP statistics MIB does); what left once and is
    // no longer in flight has been acknowledged.
    TCP_INFO_v0 info{};
    if (!tcpInfo(socket, &info))
        return -1;
    return static_cast<std::int64_t>(info.BytesOut) - static_cast<std::int64_t>(info.BytesRetrans) -
           static_cast<std::int64_t>(info.BytesInFlight);
}

double nowSeconds()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void sleepMilliseconds(int milliseconds)
{
    Sleep(static_cast<DWORD>(milliseconds));
}

struct Thread
{
    HANDLE handle;
    ThreadMain main;
    void *argument;
};

namespace {

DWORD WINAPI threadEntry(LPVOID parameter)
{
    auto *thread = static_cast<Thread *>(parameter);
    thread->main(thread->argument);
    return 0;
}

} // namespace

Thread *startThread(ThreadMain main, void *argument)
{
    auto *thread = new (std::nothrow) Thread{nullptr, main, argument};
    if (!thread)
        return nullptr;
    thread->handle = CreateThread(nullptr, 0, threadEntry, thread, 0, nullptr);
    if (!thread->handle) {
        delete thread;
        return nullptr;
    }
    return thread;
}

WaitResult waitAll(Thread *const *threads, int count, int milliseconds)
{
    if (count == 0)
        return WaitResult::AllEnded;
    if (count < 0 || count > kMaxWaitThreads)
        return WaitResult::Failed;
    HANDLE handles[kMaxWaitThreads];
    for (int i = 0; i < count; ++i)
        handles[i] = threads[i]->handle;
    const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(count), handles, TRUE,
                                           milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
    if (r == WAIT_TIMEOUT)
        return WaitResult::TimedOut;
    return r == WAIT_FAILED ? WaitResult::Failed : WaitResult::AllEnded;
}

void closeThread(Thread *thread)
{
    if (!thread)
        return;
    CloseHandle(thread->handle);
    delete thread;
}

namespace {

void arpWorker(void *argument)
{
    // SendARP asks once and repeats on its own until the system's ARP time-out; no retry is needed here.
    auto &query = *static_cast<ArpQuery *>(argument);
    ULONG buffer[2] = {};
    ULONG size = 6;
    if (SendARP(query.address, 0, buffer, &size) != NO_ERROR)
        return;
    std::memcpy(query.hardware, buffer, sizeof query.hardware);
    query.length = size <= sizeof query.hardware ? size : sizeof query.hardware;
    query.answered = true;
}

} // namespace

void resolveHardwareAddresses(ArpQuery *queries, int count, const StopToken &token, ArpSettled settled,
                              void *context)
{
    // One thread per address, all at once; a query settles when its thread has ended (the end of the
    // thread orders its writes before our reads). A stop keeps threads from starting; SendARP itself
    // cannot be interrupted, and every thread has ended before this returns.
    if (count <= 0 || count > 256)
        return;
    Thread *threads[256] = {};
    for (int i = 0; i < count; ++i) {
        if (queries[i].address == kNoAddress || queries[i].address == 0 || token.stopped() ||
            !(threads[i] = startThread(arpWorker, &queries[i])))
            queries[i].settled = true;
    }
    settled(context);
    for (int running = count; running > 0;) {
        running = 0;
        bool changed = false;
        for (int i = 0; i < count; ++i) {
            if (!threads[i])
                continue;
            if (waitAll(&threads[i], 1, 0) == WaitResult::TimedOut) {
                ++running;
                continue;
            }
            closeThread(threads[i]);
            threads[i] = nullptr;
            queries[i].settled = true;
            changed = true;
        }
        if (changed)
            settled(context);
        if (running > 0)
            Sleep(10);
    }
}

} // namespace netprobe::platform
