#pragma once

#include <netprobe.h>

#include <functional>

// A plain C transfer_progress_fn for the throughput exports. The library calls it on its own
// thread; each call is posted, in call order, to a handler on the thread that opened the callback
// and returns at once. A small fixed set of static trampolines stands in for closures, since the C
// callback carries no user data; each open callback holds one of them until it is closed.
class SpeedProgressCallback
{
public:
    using Handler = std::function<void(double rate, double fraction)>;

    SpeedProgressCallback() = default;
    ~SpeedProgressCallback();
    SpeedProgressCallback(const SpeedProgressCallback &) = delete;
    SpeedProgressCallback &operator=(const SpeedProgressCallback &) = delete;

    // Takes a free trampoline for the handler; throws std::runtime_error when none is free.
    // Must be called on the thread with the event loop that runs the handler.
    void open(Handler handler);
    // Stops delivering: calls still queued are dropped. Close only once no native call can still
    // call the address, or use abandon().
    void close();
    // Closes, but keeps the trampoline out of use for good: for when a native call that got the
    // address may still be running.
    void abandon();

    bool isOpen() const { return m_slot >= 0; }
    // The address to hand to the library; null while closed.
    transfer_progress_fn address() const;

private:
    void release(bool reusable);

    int m_slot = -1;
};
