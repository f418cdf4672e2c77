#pragma once

// What the benchmarks of the user-interface thread measure while work runs: the longest gap between
// event-loop turns (a 5 ms heartbeat) and the thread's CPU time against the wall clock.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

// The longest time the event loop went without running a 5 ms timer, beyond those 5 ms.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart() - 5); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One stretch of work on the calling thread: its longest stall and its CPU share of one core.
struct UiThreadFigures
{
    qint64 longestStallMs = 0;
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
    figures.cpuPercent = figures.wallSeconds > 0 ? 100.0 * cpu / figures.wallSeconds : 0.0;
    return figures;
}
