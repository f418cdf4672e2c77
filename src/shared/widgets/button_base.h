#pragma once

#include "shared/widgets/focus_ring.h"

#include <QAbstractButton>

// What every button we draw ourselves shares: the pointing-hand cursor, keyboard focus with Tab,
// activation with Space, Return and Enter, the hover state for the paint, and a focus ring only
// when the focus came from the keyboard. Subclasses paint; their accessible name is their text (or
// their tooltip when they show only an icon).
class ButtonBase : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ButtonBase(QWidget *parent = nullptr);

    // True while the button has a focus that came from the keyboard (its ring shows).
    bool hasKeyboardFocus() const { return showsFocusRing(); }

protected:
    bool isHovered() const { return m_hover; }
    bool showsFocusRing() const { return m_focusRing.visible(hasFocus()); }

    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_hover = false;
    FocusRing m_focusRing;
};
