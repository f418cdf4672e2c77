/*
 * Builds the frame shared by the corner notices and runs their life from opening to closing. The
 * constructor sets up the fixed-width panel with white text roles and sends dismissRequested to
 * _closeDialog. present() records the covered window's focused control in m_focusBefore, lays out,
 * shows and focuses the barrier, and relayout() runs again whenever the cover changes.
 * _closeDialog() runs once, guarded by m_closing: it calls the aboutToClose hook, moves focus back
 * through restoreFocus, hands m_focusBefore on to notices opened over this one, then hides, emits
 * closed and deletes later.
 */
#include "notice_overlay.h"

#include "rounded_panel.h"

#include <QVBoxLayout>

NoticeOverlay::NoticeOverlay(QWidget *window, const QColor &fill)
    : WindowOverlay(window), m_panel(new RoundedPanel(fill, 14, this)), m_layout(new QVBoxLayout(m_panel))
{
    // The notice is deleted when closed, so callers must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(0);
    // No size constraint lets relayout() set the panel's height itself, including a height below
    // the content's hint.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_panel->setFixedWidth(kPanelWidth);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    m_panel->setPalette(pal);
    setContent(m_panel);
    setDismissible(true);
    connect(this, &WindowOverlay::dismissRequested, this, &NoticeOverlay::_closeDialog);
}

void NoticeOverlay::present()
{
    // Recorded before show() and setFocus() move the focus onto the notice, so it holds the
    // control that had focus before the notice opened.
    if (QWidget *window = coveredWindow())
        m_focusBefore = window->focusWidget();
    relayout();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void NoticeOverlay::relayout()
{
    QWidget *window = coveredWindow();
    if (!window)
        return;
    setGeometry(window->rect());
    // The panel keeps kMargin on both sides and never exceeds kPanelWidth. A 1000 px window gives
    // min(400, 952) = 400, and a 300 px window gives 300 − 48 = 252.
    const int width = std::min(kPanelWidth, std::max(0, window->width() - 2 * kMargin));
    const int maxHeight = std::max(0, window->height() - 2 * kMargin);
    m_panel->setFixedWidth(width);
    // Subclasses shrink their content here, before the layout is measured against the new width.
    fitHeight(maxHeight);
    // Activating now makes the height-for-width below reflect the fixed width just set, not the
    // previous one.
    m_layout->activate();
    const int natural = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                      : m_layout->totalSizeHint().height();
    // A 600 px tall window allows 552 px, so content that needs 700 px is given 552 and is cut at
    // the bottom.
    const int height = std::min(natural, maxHeight);
    m_panel->setFixedHeight(height);
    // Anchors the panel's bottom-right corner kMargin in from the barrier's corner, and the
    // barrier covers the whole window.
    m_panel->move(this->width() - width - kMargin, this->height() - height - kMargin);
}

bool NoticeOverlay::focusNextPrevChild(bool next)
{
    QList<QWidget *> controls;
    // Walks the focus chain once round from the barrier back to itself, collecting its own
    // descendants that are visible, enabled and reachable by Tab.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            controls << w;
    }
    if (controls.isEmpty())
        return true; // the notice itself keeps the focus
    const qsizetype count = controls.size();
    const qsizetype at = controls.indexOf(focusWidget());
    // The index wraps both ways. With 3 controls, Tab on index 2 gives (2+1)%3 = 0, and Shift+Tab
    // on 0 gives (0+2)%3 = 2. When no collected control has focus, Tab goes to the first and
    // Shift+Tab to the last.
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QList<NoticeOverlay *> NoticeOverlay::otherNotices() const
{
    QList<NoticeOverlay *> notices;
    if (QWidget *window = coveredWindow()) {
        // Only direct children of the covered window count, and notices that are hidden or already
        // closing are skipped.
        for (NoticeOverlay *other : window->findChildren<NoticeOverlay *>(Qt::FindDirectChildrenOnly)) {
            if (other != this && other->isVisible() && !other->isClosing())
                notices << other;
        }
    }
    return notices;
}

void NoticeOverlay::restoreFocus()
{
    QWidget *target = m_focusBefore;
    // The QPointer is null if the control was deleted. The control must also still be in the same
    // top-level window, visible and enabled to take the focus back.
    const bool usable = target && target->window() == window() && target->isVisible() && target->isEnabled();
    if (!usable) {
        // The control is gone (its screen was built anew): the newest notice still open, if any,
        // else wherever the window puts it.
        const QList<NoticeOverlay *> others = otherNotices();
        target = others.isEmpty() ? nullptr : others.last();
    }
    if (target)
        target->setFocus(Qt::PopupFocusReason);
}

void NoticeOverlay::_closeDialog()
{
    // This guard is why a late timer or a second click does nothing.
    if (m_closing || !isVisible())
        return;
    m_closing = true;
    aboutToClose();
    QWidget *focused = nullptr;
    if (QWidget *window = coveredWindow()) {
        // The notice stops filtering the covered window's events as soon as closing starts.
        window->removeEventFilter(this);
        focused = window->focusWidget();
    }
    // A notice opened over this one gives the focus back to where this one would have.
    for (NoticeOverlay *other : otherNotices()) {
        // If another notice remembered this notice, or a control inside it, that target is about
        // to vanish, so it inherits the control this notice would restore instead.
        if (other->m_focusBefore && (other->m_focusBefore == this || isAncestorOf(other->m_focusBefore)))
            other->m_focusBefore = m_focusBefore;
    }
    // Before hiding: a hidden focus widget hands the focus to the window's first control.
    if (focused && (focused == this || isAncestorOf(focused)))
        restoreFocus();
    // Focus was moved first because hide() runs after it.
    hide();
    emit closed();
    // The deletion is deferred because this often runs inside a signal from one of the notice's
    // own children, such as the close button or the timer.
    deleteLater();
}
