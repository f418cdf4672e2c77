/*
 * Counts slow tests in a row and reports only the edges. With testsInARow 3, the tests slow, slow,
 * slow, slow, fast give None, None, Slow, None, Recovered.
 */
#include "core/monitoring/slow_speed_rule.h"

bool SlowSpeedRule::isSlow(const SpeedLimits &limits, double downloadMbps, double uploadMbps)
{
    return (limits.downloadMbps > 0 && downloadMbps < limits.downloadMbps) ||
           (limits.uploadMbps > 0 && uploadMbps < limits.uploadMbps);
}

SlowSpeedRule::Event SlowSpeedRule::observe(const SpeedLimits &limits, double downloadMbps, double uploadMbps)
{
    if (isSlow(limits, downloadMbps, uploadMbps)) {
        ++m_slowInARow;
        if (!m_alerted && m_slowInARow >= limits.testsInARow) {
            m_alerted = true;
            return Event::Slow;
        }
        return Event::None;
    }
    // Any test that is not slow resets the count, even before an alert was given.
    m_slowInARow = 0;
    if (m_alerted) {
        m_alerted = false;
        return Event::Recovered;
    }
    return Event::None;
}
