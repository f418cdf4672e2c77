// perform_multithreaded_download_test, perform_multithreaded_upload_test and
// perform_multithreaded_transfer_test: 1 to 32 connections, each on its own thread, a coordinator that
// reports progress every 100 ms and ends the run.
#include "http_response_head.h"
#include "http_transfer.h"
#include "netprobe.h"
#include "tcp_connect.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace np = netprobe::platform;
using namespace netprobe;

namespace {

constexpr int kMaxConnections = 32;
constexpr int kProgressPeriodMs = 100;
constexpr double kSmallestElapsed = 0.001;

// Shared by the coordinator and its workers for one run.
struct transfer_run
{
    std::atomic<std::int64_t> counter{0}; // bytes transferred (uploads: bytes that left the socket)
    std::atomic<bool> stop{false};        // set by the coordinator when the run ends
    StopToken token{&stop};               // the run's end, or stop_all_probes
    // Only perform_multithreaded_transfer_test reads the response and tells failures: the older exports
    // count whatever a connection received, error pages included, as they always did.
    bool checked = false;
    std::atomic<int> failed{0};      // connections that failed while the run went on
    std::atomic<int> errorStatus{0}; // the first response status outside 2xx
};

struct transfer_slot
{
    char host[256];
    std::int32_t port;
    char path[260];
    std::atomic<std::int64_t> *counter;
    // Hand-over of the connection: whoever exchanges it for kNoSocket owns it. The worker then closes
    // it; the coordinator interrupts it and closes it once every worker has ended, so no socket is
    // closed twice or used after its close.
    std::atomic<np::Socket> socket;
    transfer_run *run;
};

// Releases the slot's connection if the coordinator has not taken it over. The run's figure is taken
// by then, so whatever the socket still holds is discarded rather than sent after the test.
void release_connection(transfer_slot &slot)
{
    const np::Socket s = slot.socket.exchange(np::kNoSocket);
    if (s != np::kNoSocket)
        np::abortSocket(s);
}

// Connects the slot. The socket is published before the connect, so that the coordinator can interrupt
// even a connect that hangs; a run that has ended meanwhile connects nothing.
np::Socket open_connection(transfer_slot &slot)
{
    np::startSocketLayer();
    np::Ipv4 address = 0;
    if (!np::resolveFirstIpv4(slot.host, &address))
        return np::kNoSocket;
    const np::Socket s = np::openTcpSocket();
    if (s == np::kNoSocket)
        return np::kNoSocket;
    slot.socket.store(s);
    if (connect_within(s, address, slot.port, kConnectLimitMs, slot.run->token) < 0.0) {
        release_connection(slot);
        return np::kNoSocket;
    }
    return s;
}

// A connection that ended by a failure while the run went on. One that the run's end or
// stop_all_probes interrupted has not failed, whatever its socket reported afterwards.
void note_failure(transfer_slot &slot)
{
    if (!slot.run->token.stopped())
        slot.run->failed.fetch_add(1, std::memory_order_relaxed);
}

// Reads the response of a checked download: its head, then whether the body arrived whole.
class DownloadCheck
{
public:
    // Takes the next bytes received; false once the response is an error or malformed.
    bool received(const char *data, std::int64_t n)
    {
        std::size_t headBytes = 0;
        if (m_head.state() == HttpResponseHead::State::Reading)
            headBytes = m_head.feed(data, static_cast<std::size_t>(n));
        if (m_head.state() == HttpResponseHead::State::Malformed)
            return false;
        if (m_head.state() == HttpResponseHead::State::Complete && !m_head.successful()) {
            m_errorStatus = m_head.status();
            return false;
        }
        m_body += n - static_cast<std::int64_t>(headBytes);
        return true;
    }
    bool bodyComplete() const
    {
        const std::int64_t length = m_head.contentLength();
        return m_head.successful() && (length == HttpResponseHead::kUnknownLength || m_body >= length);
    }
    // Whole with a known length: the connection has nothing more to give.
    bool bodyEnded() const
    {
        return m_head.contentLength() != HttpResponseHead::kUnknownLength && bodyComplete();
    }
    int errorStatus() const { return m_errorStatus; }

private:
    HttpResponseHead m_head;
    std::int64_t m_body = 0;
    int m_errorStatus = 0;
};

void download_worker(void *argument)
{
    transfer_slot &slot = *static_cast<transfer_slot *>(argument);
    transfer_run &run = *slot.run;
    const np::Socket s = open_connection(slot);
    if (s == np::kNoSocket) {
        note_failure(slot);
        return;
    }
    np::setReceiveBuffer(s, kSocketBufferBytes);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkBytes]);
    std::unique_ptr<DownloadCheck> check(run.checked ? new (std::nothrow) DownloadCheck : nullptr);
    bool failed = !buffer || (run.checked && !check) || !send_download_request(s, slot.path, slot.host);
    if (!failed) {
        const double t0 = np::nowSeconds();
        for (;;) {
            const std::int64_t n = np::receiveSome(s, buffer.get(), kChunkBytes);
            if (n <= 0) {
                // Reset, or closed before the body it announced was whole.
                failed = n < 0 || (check && !check->bodyComplete());
                break;
            }
            slot.counter->fetch_add(n, std::memory_order_relaxed);
            if (check && !check->received(buffer.get(), n)) {
                failed = true;
                int none = 0;
                run.errorStatus.compare_exchange_strong(none, check->errorStatus());
                break;
            }
            if ((check && check->bodyEnded()) || np::nowSeconds() - t0 > kTestWindowSeconds)
                break;
        }
    }
    if (failed)
        note_failure(slot);
    release_connection(slot);
}

void upload_worker(void *argument)
{
    transfer_slot &slot = *static_cast<transfer_slot *>(argument);
    const np::Socket s = open_connection(slot);
    if (s == np::kNoSocket) {
        note_failure(slot);
        return;
    }
    np::setSendBuffer(s, kSocketBufferBytes);
    std::unique_ptr<char[]> block(new (std::nothrow) char[kChunkBytes]);
    UploadTally tally(s);
    const std::int64_t request = block ? send_upload_request(s, slot.path, slot.host, kMultiUploadBytes) : -1;
    bool failed = request == -1;
    if (!failed) {
        tally.requestSent(request);
        std::memset(block.get(), 'A', kChunkBytes);
        const double t0 = np::nowSeconds();
        while (tally.acceptedTotal() < kMultiUploadBytes) {
            // A full send buffer empties slowly on a slow link (a blocked send wakes only once a third
            // of it is free, seconds later): wait in progress periods, so that what the peer
            // acknowledged meanwhile reaches the counter, and the live figure does not lag.
            const int writable = np::waitWritable(s, kProgressPeriodMs);
            tally.publish(*slot.counter);
            if (writable < 0) {
                failed = true;
                break;
            }
            if (writable == 0) {
                if (np::nowSeconds() - t0 > kTestWindowSeconds || slot.run->token.stopped())
                    break;
                continue;
            }
            const std::int64_t n = np::sendSome(s, block.get(), kChunkBytes);
            if (n == -1) {
                failed = true;
                break;
            }
            tally.accepted(n);
            tally.publish(*slot.counter);
            if (np::nowSeconds() - t0 > kTestWindowSeconds)
                break;
        }
        if (!failed)
            tally.drain(t0 + kTestWindowSeconds, slot.run->token, slot.counter);
        tally.publish(*slot.counter);
    }
    if (failed)
        note_failure(slot);
    release_connection(slot);
}

double run_transfer(const char *host, int port, const char *path, int connections,
                    transfer_progress_fn progress, np::ThreadMain worker,
                    netprobe_transfer_report *report = nullptr)
{
    const int count = connections < 1 ? 1 : (connections > kMaxConnections ? kMaxConnections : connections);
    std::unique_ptr<transfer_slot[]> slots(new (std::nothrow) transfer_slot[count]);
    std::unique_ptr<np::Thread *[]> threads(new (std::nothrow) np::Thread *[count]);
    std::unique_ptr<np::Socket[]> taken(new (std::nothrow) np::Socket[count]);
    if (report)
        *report = netprobe_transfer_report{0.0, count, count, 0};
    if (!slots || !threads || !taken)
        return 0.0;
    transfer_run run;
    run.checked = report != nullptr;

    const double t0 = np::nowSeconds();
    int started = 0;
    for (int i = 0; i < count; ++i) {
        transfer_slot &slot = slots[i];
        std::snprintf(slot.host, sizeof slot.host, "%s", host ? host : "");
        slot.port = port;
        std::snprintf(slot.path, sizeof slot.path, "%.255s", path ? path : "");
        slot.counter = &run.counter;
        slot.socket.store(np::kNoSocket);
        slot.run = &run;
        // A thread that cannot start counts as a connection that failed.
        if (np::Thread *t = np::startThread(worker, &slot))
            threads[started++] = t;
    }

    for (bool ending = false; !ending;) {
        ending = np::waitAll(threads.get(), started, kProgressPeriodMs) != np::WaitResult::TimedOut;
        // stop_all_probes ends the run here, through the same wind-down, without another progress call.
        if (run.token.stopped())
            break;
        double elapsed = np::nowSeconds() - t0;
        if (elapsed > kTestWindowSeconds)
            ending = true;
        if (elapsed <= 0.0)
            elapsed = kSmallestElapsed;
        const double rate = megabits_per_second(run.counter.load(std::memory_order_relaxed), elapsed);
        if (progress) {
            const double fraction = elapsed / kTestWindowSeconds;
            progress(rate, fraction < 1.0 ? fraction : 1.0, fraction, rate);
        }
    }

    // Wind-down: wake every worker still connecting, sending or receiving.
    run.stop.store(true);
    for (int i = 0; i < count; ++i) {
        taken[i] = slots[i].socket.exchange(np::kNoSocket);
        if (taken[i] != np::kNoSocket)
            np::interruptSocket(taken[i]);
    }
    np::waitAll(threads.get(), started, -1);
    const double elapsed = np::nowSeconds() - t0;
    for (int i = 0; i < started; ++i)
        np::closeThread(threads[i]);
    for (int i = 0; i < count; ++i) {
        if (taken[i] != np::kNoSocket)
            np::abortSocket(taken[i]);
    }
    const double rate =
        elapsed > 0.0 ? megabits_per_second(run.counter.load(std::memory_order_relaxed), elapsed) : 0.0;
    if (report) {
        // A thread that could not start is a connection that failed.
        *report = netprobe_transfer_report{rate, count, run.failed.load() + (count - started),
                                           run.errorStatus.load()};
    }
    return rate;
}

} // namespace

extern "C" NETPROBE_API double perform_multithreaded_download_test(const char *host, int port,
                                                                   const char *path, int connections,
                                                                   transfer_progress_fn progress)
{
    return run_transfer(host, port, path, connections, progress, download_worker);
}

extern "C" NETPROBE_API double perform_multithreaded_upload_test(const char *host, int port, const char *path,
                                                                 int connections,
                                                                 transfer_progress_fn progress)
{
    return run_transfer(host, port, path, connections, progress, upload_worker);
}

extern "C" NETPROBE_API void perform_multithreaded_transfer_test(int direction, const char *host, int port,
                                                                 const char *path, int connections,
                                                                 transfer_progress_fn progress,
                                                                 netprobe_transfer_report *report)
{
    if (!report)
        return;
    if (direction == NETPROBE_DOWNLOAD)
        run_transfer(host, port, path, connections, progress, download_worker, report);
    else if (direction == NETPROBE_UPLOAD)
        run_transfer(host, port, path, connections, progress, upload_worker, report);
    else
        *report = netprobe_transfer_report{0.0, 0, 0, 0};
}
