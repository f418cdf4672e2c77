/*
 * Drives a single-shot timer that fires at least once a minute. Each tick first checks whether the
 * wall clock jumped back; if so it moves the planned time back by the same amount and emits
 * setBack. It then emits due once the plan is reached, or rearms for the rest of the wait.
 */
#include "core/monitoring/schedule_clock.h"

#include <QDateTime>

#include <algorithm>

SystemScheduleClock::SystemScheduleClock(QObject *parent) : ScheduleClock(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SystemScheduleClock::tick);
}

std::chrono::milliseconds SystemScheduleClock::now() const
{
    return std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch());
}

void SystemScheduleClock::noticeSetBack()
{
    const std::chrono::milliseconds wall = now();
    if (m_sinceLook.isValid()) {
        const std::chrono::milliseconds expected =
            m_lastLook + std::chrono::milliseconds(m_sinceLook.elapsed());
        // Example: last look at 1,000,000 ms, 60,000 ms elapsed since, wall now at 940,000.
        // Expected is 1,060,000, so the clock was set back by 120,000. Forward jumps give a
        // negative difference and are ignored.
        if (expected - wall >= setBackAtLeast) {
            const std::chrono::milliseconds by = expected - wall;
            m_lastLook = wall;
            m_sinceLook.restart();
            m_when -= by;
            emit setBack(by); // may plan anew through wakeAt()
            return;
        }
    }
    m_lastLook = wall;
    m_sinceLook.restart();
}

void SystemScheduleClock::wakeAt(std::chrono::milliseconds when)
{
    if (!m_armed)
        m_sinceLook.invalidate(); // a plan made now is made on today's time
    m_when = when;
    m_armed = true;
    tick();
}

void SystemScheduleClock::stop()
{
    m_armed = false;
    m_sinceLook.invalidate();
    m_timer.stop();
}

void SystemScheduleClock::tick()
{
    if (!m_armed)
        return;
    noticeSetBack();
    if (!m_armed)
        return;
    const std::chrono::milliseconds left = m_when - now();
    if (left <= std::chrono::milliseconds(0)) {
        m_armed = false;
        emit due();
        return;
    }
    m_timer.start(std::min(left, longestWait));
}
