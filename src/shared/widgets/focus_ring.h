#pragma once

#include <QFocusEvent>

// Focus rings are for keyboard users: a click that focuses a control draws none. Focus given back
// (a notice or a popup closed, the window active again) keeps the ring as it was.
class FocusRing
{
public:
    void track(const QFocusEvent *event)
    {
        const Qt::FocusReason r = event->reason();
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason)
            return;
        m_fromKeyboard =
            r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    }
    bool visible(bool hasFocus) const { return hasFocus && m_fromKeyboard; }

private:
    bool m_fromKeyboard = false;
};
