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

void SystemScheduleClock::wakeAt(std::chrono::milliseconds when)
{
    m_when = when;
    m_armed = true;
    tick();
}

void SystemScheduleClock::stop()
{
    m_armed = false;
    m_timer.stop();
}

void SystemScheduleClock::tick()
{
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
