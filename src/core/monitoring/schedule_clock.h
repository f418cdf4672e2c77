#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// The time the check schedule runs on. Tests drive one of their own instead of waiting.
class ScheduleClock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Milliseconds since the epoch.
    virtual std::chrono::milliseconds now() const = 0;
    // due() once at `when` or soon after; a later call replaces an earlier one.
    virtual void wakeAt(std::chrono::milliseconds when) = 0;
    virtual void stop() = 0;

signals:
    void due();
    // The time was set back by `by` (a change of the clock, not time passing): what was planned
    // against the old time comes `by` earlier on the new one.
    void setBack(std::chrono::milliseconds by);
};

// The wall clock. It looks again at least once a minute, so that a sleep of the PC or a change of
// the time is noticed within a minute rather than after a whole period. A wall clock that moved
// back further than the time that passed since the last look (by the monotonic clock) was set back.
class SystemScheduleClock : public ScheduleClock
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds longestWait{60000};
    // Smaller differences are the clock being disciplined, not set.
    static constexpr std::chrono::milliseconds setBackAtLeast{10000};

    explicit SystemScheduleClock(QObject *parent = nullptr);

    std::chrono::milliseconds now() const override;
    void wakeAt(std::chrono::milliseconds when) override;
    void stop() override;

private:
    void tick();
    void noticeSetBack();

    QTimer m_timer;
    QElapsedTimer m_sinceLook;
    std::chrono::milliseconds m_lastLook{0};
    std::chrono::milliseconds m_when{0};
    bool m_armed = false;
};
