#pragma once

// What the benchmarks of the user-interface thread measure while work runs: the longest gap between
// event-loop turns (a 5 ms heartbeat) and the thread's CPU time against the wall clock.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// How long the calling thread has waited, ready to run, for a CPU (the kernel's scheduler
// statistics); 0 where they are not kept.
inline double threadRunQueueWaitMs()
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0;
    unsigned long long onCpu = 0;
    unsigned long long waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &onCpu, &waiting);
    std::fclose(file);
    return read == 2 ? double(waiting) / 1e6 : 0;
}

// The longest time the event loop went without running a 5 ms timer, beyond those 5 ms; when it
// ended, how much of it the thread spent on the CPU (most: our own work held the loop) and how much
// ready but waiting for a CPU (most: the machine was busy elsewhere).
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 elapsed = m_clock.restart();
            const qint64 gap = elapsed - 5;
            const double cpu = threadCpuSeconds();
            const double waited = threadRunQueueWaitMs();
            // Neither running nor ready to run: blocked (a lock, a join, the disk), beyond the
            // tick's own wait in the event loop.
            const double asleep = double(elapsed) - 1000.0 * (cpu - m_lastCpu) - (waited - m_lastWait) - 5.0;
            if (asleep > m_longestAsleep) {
                m_longestAsleep = asleep;
                m_longestAsleepEndedAt = m_since.elapsed();
            }
            if (gap > m_longest) {
                m_longest = gap;
                m_longestEndedAt = m_since.elapsed();
                m_longestCpuMs = 1000.0 * (cpu - m_lastCpu);
                m_longestWaitMs = waited - m_lastWait;
            }
            m_lastCpu = cpu;
            m_lastWait = waited;
        });
        m_lastCpu = threadCpuSeconds();
        m_lastWait = threadRunQueueWaitMs();
        m_clock.start();
        m_since.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }
    // When the longest stall ended, in ms since the meter started.
    qint64 longestEndedAtMs() const { return m_longestEndedAt; }
    // The thread's CPU time between the two turns around the longest stall.
    double longestCpuMs() const { return m_longestCpuMs; }
    // The time the thread was ready to run but waited for a CPU within the longest stall.
    double longestRunQueueWaitMs() const { return m_longestWaitMs; }
    // The longest time the thread slept off the CPU, not ready to run, between two turns (beyond
    // the heartbeat's 5 ms): a stall that a busy machine does not explain. 0 without scheduler
    // statistics is not measured, not none.
    double longestAsleepMs() const { return m_longestAsleep; }
    qint64 longestAsleepEndedAtMs() const { return m_longestAsleepEndedAt; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    double m_lastCpu = 0;
    double m_lastWait = 0;
    qint64 m_longest = 0;
    qint64 m_longestEndedAt = 0;
    double m_longestCpuMs = 0;
    double m_longestWaitMs = 0;
    double m_longestAsleep = 0;
    qint64 m_longestAsleepEndedAt = 0;
};

// One stretch of work on the calling thread: its longest stall and its CPU share of one core.
struct UiThreadFigures
{
    qint64 longestStallMs = 0;
    qint64 longestStallEndedAtMs = 0; // since the work started
    double longestStallCpuMs = 0;     // the thread's own CPU time within it
    double longestStallWaitMs = 0;    // its wait for a CPU within it
    double longestAsleepMs = 0;       // the longest sleep off the CPU between two turns
    qint64 longestAsleepEndedAtMs = 0;
    double cpuPercent = 0;
    double wallSeconds = 0;
};

template <typename Work> UiThreadFigures measureUiThread(Work work)
{
    StallMeter meter;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = threadCpuSeconds();
    work();
    UiThreadFigures figures;
    const double cpu = threadCpuSeconds() - cpu0;
    figures.wallSeconds = double(wall.elapsed()) / 1000.0;
    figures.longestStallMs = meter.longestMs();
    figures.longestStallEndedAtMs = meter.longestEndedAtMs();
    figures.longestStallCpuMs = meter.longestCpuMs();
    figures.longestStallWaitMs = meter.longestRunQueueWaitMs();
    figures.longestAsleepMs = meter.longestAsleepMs();
    figures.longestAsleepEndedAtMs = meter.longestAsleepEndedAtMs();
    figures.cpuPercent = figures.wallSeconds > 0 ? 100.0 * cpu / figures.wallSeconds : 0.0;
    return figures;
}
