/*
 * Gives custom-painted buttons their shared behaviour: a hand cursor and both Tab and click focus,
 * a hover flag with a repaint on enter and leave, focus-in events passed to the focus ring, and a
 * click on Return or Enter.
 */
#include "shared/widgets/button_base.h"

#include <QKeyEvent>

ButtonBase::ButtonBase(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ButtonBase::focusInEvent(QFocusEvent *event)
{
    m_focusRing.track(event);
    QAbstractButton::focusInEvent(event);
}

void ButtonBase::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ButtonBase::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ButtonBase::keyPressEvent(QKeyEvent *event)
{
    // Space is QAbstractButton's own; Return and Enter activate too, as people expect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held key clicks only once. The repeated events are still accepted, so they do not
        // reach the parent.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
