#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class ScheduleClock;

// What the schedule starts and what it asks before it does.
struct ScheduledChecks
{
    std::function<bool()> busy;              // a scan or a speed test runs now
    std::function<bool()> networkUsable;     // there is a network to scan
    std::function<bool()> internetReachable; // the speed test's server is reachable
    std::function<void()> startScan;
    std::function<void()> startSpeedTest;
    // Milliseconds in [0, bound): how long after its time a speed test starts. Empty: at random.
    std::function<qint64(qint64 bound)> randomOffset;
};

// Scans and speed tests that run on their own: a scan every period, a speed test every period at a
// random offset of up to five minutes past its time (so that it does not land on the hour with
// everybody else's). A check never overlaps a running one: one that falls due meanwhile waits and
// starts when checksIdle() is called. A scan is skipped while there is no usable network, a speed
// test while the internet is unreachable; the next one comes a period later. Lives on the UI thread.
class CheckSchedule : public QObject
{
    Q_OBJECT

public:
    enum class Check { Scan, SpeedTest };
    Q_ENUM(Check)
    enum class Outcome { Started, Skipped };
    Q_ENUM(Outcome)
    static constexpr std::chrono::minutes maxTestOffset{5};

    CheckSchedule(ScheduleClock *clock, ScheduledChecks checks, QObject *parent = nullptr);
    ~CheckSchedule() override;

    // A zero period switches its check off. A period that changes starts again from now; one that
    // stays keeps its next time.
    void setPeriods(std::chrono::minutes scanEvery, std::chrono::hours testEvery);
    // The times the checks last ran (stored results, from before this start): the next one comes a
    // period after, or soon when that has passed already.
    void resumeFrom(std::optional<std::chrono::milliseconds> lastScan,
                    std::optional<std::chrono::milliseconds> lastTest);
    // A running check has ended: one that fell due meanwhile starts now.
    void checksIdle();

    std::optional<std::chrono::milliseconds> nextScanAt() const { return m_nextScan; }
    std::optional<std::chrono::milliseconds> nextTestAt() const { return m_nextTest; }
    bool isWaiting() const { return m_scanDue || m_testDue; }

signals:
    void ran(CheckSchedule::Check check, CheckSchedule::Outcome outcome);

private:
    void onDue();
    void onSetBack(std::chrono::milliseconds by);
    void runDue();
    void arm();
    void planTest(std::chrono::milliseconds slot);

    QPointer<ScheduleClock> m_clock;
    ScheduledChecks m_checks;
    std::chrono::milliseconds m_scanPeriod{0};
    std::chrono::milliseconds m_testPeriod{0};
    std::optional<std::chrono::milliseconds> m_nextScan;
    std::optional<std::chrono::milliseconds> m_testSlot; // the test's time before its offset
    std::optional<std::chrono::milliseconds> m_nextTest;
    bool m_scanDue = false;
    bool m_testDue = false;
};
