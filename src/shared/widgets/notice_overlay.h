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
    // Shows the notice over its window and gives it the keyboard focus.
    void present();
    // Closes the notice once: a later request (late timer, second click) does nothing.
    void _closeDialog();
    virtual void aboutToClose() {}
    void relayout();
    void coverChanged() override { relayout(); }

private:
    RoundedPanel *m_panel;
    QVBoxLayout *m_layout;
    bool m_closing = false;
};
