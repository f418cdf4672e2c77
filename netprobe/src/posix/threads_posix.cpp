// Threads and the "wait for all of them, with a time limit" that the batches and polling cycles use.
#include "platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace netprobe::platform {

struct Thread
{
    std::thread thread;
    std::atomic<bool> ended{false};
};

namespace {

// One notification point for every thread of the library: a thread that ends wakes all waiters,
// each checks its own threads. Waits are rare (every 100 ms at most), so sharing costs nothing.
std::mutex g_endedMutex;
std::condition_variable g_endedChanged;

bool allEnded(Thread *const *threads, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!threads[i]->ended.load(std::memory_order_acquire))
            return false;
    }
    return true;
}

} // namespace

Thread *startThread(ThreadMain main, void *argument)
{
    auto *t = new (std::nothrow) Thread;
    if (!t)
        return nullptr;
    try {
        t->thread = std::thread([t, main, argument] {
            main(argument);
            {
                std::lock_guard lock(g_endedMutex);
                t->ended.store(true, std::memory_order_release);
            }
            g_endedChanged.notify_all();
        });
    } catch (const std::system_error &) {
        delete t;
        return nullptr;
    }
    return t;
}

WaitResult waitAll(Thread *const *threads, int count, int milliseconds)
{
    if (count < 0 || count > kMaxWaitThreads)
        return WaitResult::Failed;
    std::unique_lock lock(g_endedMutex);
    if (milliseconds < 0) {
        g_endedChanged.wait(lock, [&] { return allEnded(threads, count); });
        return WaitResult::AllEnded;
    }
    const bool ended = g_endedChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                               [&] { return allEnded(threads, count); });
    return ended ? WaitResult::AllEnded : WaitResult::TimedOut;
}

void closeThread(Thread *thread)
{
    if (!thread)
        return;
    if (thread->thread.joinable())
        thread->thread.join();
    delete thread;
}

} // namespace netprobe::platform
