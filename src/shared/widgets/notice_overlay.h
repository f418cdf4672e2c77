#pragma once

#include <QPointer>
#include <QWidget>

class RoundedPanel;
class QVBoxLayout;

// The frame of the bottom-right notices: a transparent barrier over the whole window, which takes
// the clicks meant for the screen behind and closes the notice when clicked, and the coloured
// panel in the corner. Subclasses fill the panel.
class NoticeOverlay : public QWidget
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

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_window;
    RoundedPanel *m_panel;
    QVBoxLayout *m_layout;
    bool m_closing = false;
};
