#pragma once

#include "notice_overlay.h"

#include <functional>

class QTimer;

// The green success notice: a short message, an optional action button, and a close after 5 s.
// Opened through Dialogs::success.
class SuccessDialog : public NoticeOverlay
{
    Q_OBJECT
public:
    static constexpr int kAutoCloseMs = 5000;

    SuccessDialog(QWidget *window, const QString &message, std::function<void()> action,
                  const QString &actionLabel, QTimer *autoCloseTimer);

    QTimer *autoCloseTimer() const { return m_timer; }

protected:
    void aboutToClose() override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> m_action;
    QTimer *m_timer;
    bool m_timerStarted = false;
};
