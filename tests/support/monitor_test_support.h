#pragma once

// Pieces the monitoring tests share: a clock that moves only when told, and a notifier that keeps
// what it was asked to show.
#include "core/monitoring/notifier.h"
#include "core/monitoring/schedule_clock.h"

#include <QList>

#include <chrono>
#include <optional>

class TestScheduleClock : public ScheduleClock
{
public:
    std::chrono::milliseconds now() const override { return m_now; }
    void wakeAt(std::chrono::milliseconds when) override { m_wake = when; }
    void stop() override { m_wake.reset(); }
    std::optional<std::chrono::milliseconds> wake() const { return m_wake; }

    // Moves the time on, waking the schedule at every time it asked for on the way.
    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds target = m_now + by;
        while (m_wake && *m_wake <= target) {
            m_now = std::max(m_now, *m_wake);
            m_wake.reset();
            emit due();
        }
        m_now = target;
    }

private:
    // Some Saturday afternoon.
    std::chrono::milliseconds m_now{std::chrono::milliseconds(1772896500000)};
    std::optional<std::chrono::milliseconds> m_wake;
};

class RecordingNotifier : public Notifier
{
public:
    QList<Alert> shown;
    void notify(const Alert &alert) override { shown << alert; }
    // As a person clicking the alert.
    void click(const Alert &alert) { emit activated(alertScreen(alert.kind)); }
};
