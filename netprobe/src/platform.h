#pragma once

#include <cstddef>
#include <cstdint>

namespace netprobe {
class StopToken;
}

// Everything the probes need from the operating system. The algorithms use nothing else, so a
// platform is one implementation of this file (posix/, win32/).
namespace netprobe::platform {

using Socket = std::int64_t;
inline constexpr Socket kNoSocket = -1;

// IPv4 address in network byte order.
using Ipv4 = std::uint32_t;
inline constexpr Ipv4 kNoAddress = 0xFFFFFFFFu;

// Starts the socket layer; the outcome does not matter (calls after it simply fail).
void startSocketLayer();

// Dotted-decimal text to an address, without any name lookup; kNoAddress when it is not one.
Ipv4 parseDotted(const char *text);
// The host's first IPv4 address (dotted text or a name).
bool resolveFirstIpv4(const char *host, Ipv4 *address);

Socket openTcpSocket();
void closeSocket(Socket socket);
// Closes the socket at once and discards whatever it still holds to send: the peer sees a reset. Where
// acknowledgedBytes cannot be told, uploads counted the queued bytes already, so they are sent instead.
void abortSocket(Socket socket);
// Wakes every thread blocked on the socket (connect, send, receive); the socket stays open.
void interruptSocket(Socket socket);

bool setIoTimeouts(Socket socket, int milliseconds);
bool setBlocking(Socket socket, bool blocking);
enum class ConnectStart { Connected, InProgress, Failed };
ConnectStart startConnect(Socket socket, Ipv4 address, int port);
// 1 when the socket became writable (a pending connect ended, either way) in time, 0 on time-out, -1 on
// failure.
int waitWritable(Socket socket, int milliseconds);
// The socket's pending error (0: none).
int pendingError(Socket socket);
// Whether a connected socket's handshake had to be sent again (a SYN or its answer was lost): its time
// is then the kernel's retry timer, not the path's latency. False where the platform cannot tell.
bool handshakeRetransmitted(Socket socket);

void setReceiveBuffer(Socket socket, int bytes);
// Where acknowledgedBytes cannot be told, the platform may keep the send buffer smaller than asked, so
// that bytes counted as the socket accepts them stay close to the bytes that reached the peer.
void setSendBuffer(Socket socket, int bytes);
// Bytes accepted, or -1 on failure. Never raises a signal on a closed connection.
std::int64_t sendSome(Socket socket, const void *data, std::size_t length);
// Bytes received, 0 when the peer closed, -1 on failure.
std::int64_t receiveSome(Socket socket, void *data, std::size_t length);
// Bytes accepted by sendSome that are still queued in the socket (not yet acknowledged); 0 when
// nothing is queued or it cannot be told.
std::int64_t unsentBytes(Socket socket);
// Bytes of data the peer has acknowledged on this connection so far; -1 when it cannot be told.
std::int64_t acknowledgedBytes(Socket socket);

// Monotonic high-resolution clock.
double nowSeconds();
void sleepMilliseconds(int milliseconds);

struct Thread;
using ThreadMain = void (*)(void *argument);
// Starts a thread at once with the default stack; nullptr when it cannot be started.
Thread *startThread(ThreadMain main, void *argument);
enum class WaitResult { AllEnded, TimedOut, Failed };
inline constexpr int kMaxWaitThreads = 64;
// Waits until every one of at most kMaxWaitThreads threads has ended; milliseconds < 0: no limit.
WaitResult waitAll(Thread *const *threads, int count, int milliseconds);
// Releases a thread that has ended.
void closeThread(Thread *thread);

// One address of an ARP sweep and its answer.
struct ArpQuery
{
    Ipv4 address = kNoAddress;
    bool settled = false; // answered, or had every try it gets
    bool answered = false;
    unsigned char hardware[8] = {};
    unsigned long length = 0; // of the hardware address
    // A second, different hardware address that answered for the same address during the sweep
    // (two devices claiming one address); only our own ARP requests can see it.
    unsigned char otherHardware[8] = {};
    unsigned long otherLength = 0;
};
using ArpSettled = void (*)(void *context);
// Asks for every address at once and collects the answers, asking the silent ones again, until each
// query has settled or the token stops. `settled` runs on the calling thread whenever queries have
// settled. Our own address answers with our own hardware address. At most 256 queries.
void resolveHardwareAddresses(ArpQuery *queries, int count, const StopToken &token, ArpSettled settled,
                              void *context);

} // namespace netprobe::platform
