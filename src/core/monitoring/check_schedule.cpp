/*
 * Keeps the next scan and speed-test times and asks the ScheduleClock to wake at the earlier one.
 * On each wake it marks the due checks, advances their plans and starts what it can through the
 * ScheduledChecks callbacks. The test keeps its unshifted slot apart from its offset time, so
 * offsets never add up across periods.
 */
#include "core/monitoring/check_schedule.h"

#include "core/monitoring/schedule_clock.h"

#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>

using std::chrono::milliseconds;

namespace {

// The first time after `now` of a series that started at `from` and repeats every `period`.
milliseconds nextAfter(milliseconds from, milliseconds period, milliseconds now)
{
    // From 0 with period 10: now 25 gives 30, and now 30 gives 40, strictly after now.
    if (from > now)
        return from;
    return from + ((now - from) / period + 1) * period;
}

} // namespace

CheckSchedule::CheckSchedule(ScheduleClock *clock, ScheduledChecks checks, QObject *parent)
    : QObject(parent), m_clock(clock), m_checks(std::move(checks))
{
    // Without an injected offset source, a uniform random value from the global generator is used.
    if (!m_checks.randomOffset)
        m_checks.randomOffset = [](qint64 bound) { return QRandomGenerator::global()->bounded(bound); };
    connect(m_clock, &ScheduleClock::due, this, &CheckSchedule::onDue);
    connect(m_clock, &ScheduleClock::setBack, this, &CheckSchedule::onSetBack);
}

CheckSchedule::~CheckSchedule()
{
    // The clock is held by QPointer and may already be gone. Stopping it keeps it from waking for
    // a destroyed schedule.
    if (m_clock)
        m_clock->stop();
}

void CheckSchedule::planTest(milliseconds slot)
{
    m_testSlot = slot;
    const qint64 bound = milliseconds(maxTestOffset).count();
    // The offset is clamped into [0, bound) whatever the source returns. For five minutes the
    // bound is 300000 ms.
    m_nextTest = slot + milliseconds(std::clamp<qint64>(m_checks.randomOffset(bound), 0, bound - 1));
}

void CheckSchedule::setPeriods(std::chrono::minutes scanEvery, std::chrono::hours testEvery)
{
    const milliseconds now = m_clock->now();
    if (milliseconds(scanEvery) != m_scanPeriod) {
        m_scanPeriod = scanEvery;
        // A pending due flag from the old period is dropped along with its time.
        m_scanDue = false;
        m_nextScan.reset();
        if (m_scanPeriod.count() > 0)
            m_nextScan = now + m_scanPeriod;
    }
    if (milliseconds(testEvery) != m_testPeriod) {
        m_testPeriod = testEvery;
        m_testDue = false;
        m_testSlot.reset();
        m_nextTest.reset();
        if (m_testPeriod.count() > 0)
            planTest(now + m_testPeriod);
    }
    arm();
}

void CheckSchedule::resumeFrom(std::optional<milliseconds> lastScan, std::optional<milliseconds> lastTest)
{
    const milliseconds now = m_clock->now();
    // Only checks already switched on are resumed. Taking the max with now makes a time that has
    // already passed fire on the next wake.
    if (m_nextScan && lastScan)
        m_nextScan = std::max(now, *lastScan + m_scanPeriod);
    if (m_testSlot && lastTest)
        planTest(std::max(now, *lastTest + m_testPeriod));
    arm();
}

void CheckSchedule::onDue()
{
    const milliseconds now = m_clock->now();
    if (m_nextScan && now >= *m_nextScan) {
        m_scanDue = true;
        // Wakes that come late, such as after suspend, fold every missed occurrence into one run.
        m_nextScan = nextAfter(*m_nextScan, m_scanPeriod, now);
    }
    if (m_nextTest && now >= *m_nextTest) {
        m_testDue = true;
        // The series advances from the slot, not the offset time, and a fresh offset is drawn.
        planTest(nextAfter(*m_testSlot, m_testPeriod, now));
    }
    runDue();
    arm();
}

// The plan keeps its spacing in time that really passes: a clock set back an hour would otherwise
// hold every check an hour longer.
void CheckSchedule::onSetBack(milliseconds by)
{
    for (std::optional<milliseconds> *planned : {&m_nextScan, &m_testSlot, &m_nextTest}) {
        if (*planned)
            **planned -= by;
    }
    arm();
}

void CheckSchedule::checksIdle()
{
    if (m_scanDue || m_testDue)
        runDue();
}

void CheckSchedule::runDue()
{
    // The scan first: it takes a second, the speed test half a minute.
    if (m_scanDue && !m_checks.busy()) {
        // The flag clears before the check is asked about, so a skipped check is not retried; its
        // next chance comes a period later. If starting the scan makes busy() true, the test stays
        // due until checksIdle.
        m_scanDue = false;
        if (!m_checks.networkUsable()) {
            qDebug().noquote() << QStringLiteral("Scheduled scan skipped: no usable network");
            emit ran(Check::Scan, Outcome::Skipped);
        } else {
            m_checks.startScan();
            emit ran(Check::Scan, Outcome::Started);
        }
    }
    if (m_testDue && !m_checks.busy()) {
        m_testDue = false;
        if (!m_checks.internetReachable()) {
            qDebug().noquote() << QStringLiteral("Scheduled speed test skipped: the internet is unreachable");
            emit ran(Check::SpeedTest, Outcome::Skipped);
        } else {
            m_checks.startSpeedTest();
            emit ran(Check::SpeedTest, Outcome::Started);
        }
    }
}

void CheckSchedule::arm()
{
    // Picks the earlier of the two planned times. With neither planned, the clock stops.
    std::optional<milliseconds> next = m_nextScan;
    if (m_nextTest && (!next || *m_nextTest < *next))
        next = m_nextTest;
    if (next)
        m_clock->wakeAt(*next);
    else
        m_clock->stop();
}
