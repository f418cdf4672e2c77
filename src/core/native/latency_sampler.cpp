#include "core/native/latency_sampler.h"

#include "core/native/native_functions.h"
#include "core/native/native_workers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

// What the sampling thread and the owner share. `receiver` is cleared by the owner's destructor, under
// the mutex, so the thread never posts to an object that is gone.
struct LatencySampler::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    LatencySampler *receiver = nullptr;

    void post(std::function<void(LatencySampler *)> message)
    {
        const std::lock_guard lock(mutex);
        if (stopped || !receiver)
            return;
        LatencySampler *target = receiver;
        NativeWorkers::post(target, [target, message = std::move(message)] {
            if (!target->m_stopped)
                message(target);
        });
    }
};

LatencySampler::LatencySampler(LatencyRequest request, Bounds bounds, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_bounds(bounds), m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
}

LatencySampler::~LatencySampler()
{
    stop();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
}

void LatencySampler::start()
{
    if (m_started)
        return;
    m_started = true;
    NativeWorkers::start(m_request.libraryPath, [shared = m_shared, request = m_request, bounds = m_bounds] {
        using Clock = std::chrono::steady_clock;
        std::unique_ptr<NativeFunctions> native;
        try {
            native = std::make_unique<NativeFunctions>(request.libraryPath);
        } catch (const std::exception &e) {
            shared->post([error = QString::fromUtf8(e.what())](LatencySampler *s) { emit s->failed(error); });
            return;
        }
        const Clock::time_point end = Clock::now() + bounds.maxDuration;
        Clock::time_point next = Clock::now() + bounds.interval;
        for (int taken = 0; taken < bounds.maxSamples; ++taken) {
            {
                std::unique_lock lock(shared->mutex);
                if (shared->wake.wait_until(lock, next, [&shared] { return shared->stopped; }))
                    return;
            }
            // A program on its way out asks its workers to end.
            if (Clock::now() >= end || NativeWorkers::stopRequested())
                return;
            const double milliseconds = native->measureLatency(request.hostname, request.port);
            shared->post([milliseconds](LatencySampler *s) { emit s->sampled(milliseconds); });
            next = std::max(Clock::now(), next + bounds.interval);
        }
    });
}

void LatencySampler::stop()
{
    m_stopped = true;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
    }
    m_shared->wake.notify_all();
}
