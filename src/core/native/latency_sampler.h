#pragma once

#include "core/native/native_runners.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// Takes latency samples (the library's TCP connect timer) on a thread of its own while a transfer
// fills the link: one every `interval` (the next one at once when a sample outlasts its slot), until
// stop() or a bound. The thread never waits for the owner, so the transfers' progress is never held
// up by a slow sample. Results reach the owner's thread in the order taken. Lives on that thread.
class LatencySampler : public QObject
{
    Q_OBJECT

public:
    struct Bounds
    {
        std::chrono::milliseconds interval{200};
        int maxSamples = 150;
        std::chrono::milliseconds maxDuration{30000};
    };

    LatencySampler(LatencyRequest request, Bounds bounds, QObject *parent = nullptr);
    ~LatencySampler() override;

    // Once; the first sample is taken one interval after the start.
    void start();
    // Nothing is delivered once this has returned; a sample in flight is dropped, and the thread ends
    // when that sample returns.
    void stop();

signals:
    // A value that is not above 0 is a failed sample.
    void sampled(double milliseconds);
    // The library could not be used: no sample follows.
    void failed(const QString &error);

private:
    struct Shared;

    LatencyRequest m_request;
    Bounds m_bounds;
    std::shared_ptr<Shared> m_shared;
    bool m_started = false;
    bool m_stopped = false;
};
