#pragma once

#include "core/native/native_runners.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// Takes latency samples (the library's TCP connect timer) while a transfer fills the link: a thread of
// its own starts one every `interval`, each on a thread of its own (at most 16 at a time), so a sample
// held for a second in a full queue delays neither the next sample nor the transfers' progress; until
// stop() or a bound. Results reach the owner's thread in the order they end. Lives on that thread.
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
    // Nothing is delivered once this has returned; samples in flight are dropped, and their threads end
    // when they return (within the library's 3 s connect limit).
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
