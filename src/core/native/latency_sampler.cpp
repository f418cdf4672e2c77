#include "core/native/latency_sampler.h"

#include "core/native/native_functions.h"
#include "core/native/native_workers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace {
constexpr int kMaxInFlight = 16;
} // namespace

// What the sampling threads and the owner share. `receiver` is cleared by the owner's destructor, under
// the mutex, so the thread never posts to an object that is gone.
struct LatencySampler::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    int inFlight = 0;
    LatencySampler *receiver = nullptr;

    void sampleEnded()
    {
        const std::lock_guard lock(mutex);
        --inFlight;
    }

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
        try {
            NativeFunctions check(request.libraryPath);
        } catch (const std::exception &e) {
            shared->post([error = QString::fromUtf8(e.what())](LatencySampler *s) { emit s->failed(error); });
            return;
        }
        const Clock::time_point end = Clock::now() + bounds.maxDuration;
        Clock::time_point next = Clock::now() + bounds.interval;
        for (int taken = 0; taken < bounds.maxSamples; ++taken, next += bounds.interval) {
            {
                std::unique_lock lock(shared->mutex);
                if (shared->wake.wait_until(lock, next, [&shared] { return shared->stopped; }))
                    return;
                // A full queue can hold a sample for seconds: each one runs on a thread of its own, so
                // the next starts on time; a slot whose samples are all still out is skipped.
                if (shared->inFlight >= kMaxInFlight)
                    continue;
                ++shared->inFlight;
            }
            // A program on its way out asks its workers to end.
            if (Clock::now() >= end || NativeWorkers::stopRequested()) {
                shared->sampleEnded();
                return;
            }
            try {
                NativeWorkers::start(request.libraryPath, [shared, request] {
                    double milliseconds = -1;
                    try {
                        NativeFunctions native(request.libraryPath);
                        milliseconds = native.measureLatency(request.hostname, request.port);
                    } catch (const std::exception &) {
                        // Counted as a failed sample; the binding has said why.
                    }
                    shared->post([milliseconds](LatencySampler *s) { emit s->sampled(milliseconds); });
                    shared->sampleEnded();
                });
            } catch (const std::exception &) {
                shared->sampleEnded(); // no thread to be had: this slot has no sample
            }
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
