#pragma once

#include "shared/widgets/window_overlay.h"

class RoundedPanel;
class QVBoxLayout;

// The frame of the bottom-right notices: a transparent barrier over the whole window, which takes
// the clicks meant for the screen behind and closes the notice when clicked or on Escape, and the
// coloured panel in the corner. Subclasses fill the panel.
class NoticeOverlay : public WindowOverlay
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 400;
    static constexpr int kMargin = 24;

    bool isClosing() const { return m_closing; }
    RoundedPanel *panel() const { return m_panel; }

signals:
    void closed();

protected:
    NoticeOverlay(QWidget *window, const QColor &fill);

    QVBoxLayout *panelLayout() const { return m_layout; }
    // Shows the notice over its window and gives it the keyboard focus, remembering which control
    // had it.
    void present();
    // Closes the notice once: a later request (late timer, second click) does nothing. The focus
    // goes back to the control that had it when the notice opened.
    void _closeDialog();
    virtual void aboutToClose() {}
    // Lets the panel's content fit `maxHeight` (the window's height less the margins) before the
    // panel takes its height; a panel taller than that is cut at the bottom.
    virtual void fitHeight(int maxHeight) { Q_UNUSED(maxHeight); }
    void relayout();
    void coverChanged() override { relayout(); }
    // The notice is modal: Tab and Shift+Tab go round its own controls only.
    bool focusNextPrevChild(bool next) override;

private:
    // The other notices open over the same window, oldest first.
    QList<NoticeOverlay *> otherNotices() const;
    void restoreFocus();

    RoundedPanel *m_panel;
    QVBoxLayout *m_layout;
    bool m_closing = false;
    QPointer<QWidget> m_focusBefore;
    bool m_focusBeforeFromKeyboard = false;
};
