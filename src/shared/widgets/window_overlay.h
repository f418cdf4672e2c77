#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A layer over a whole window that follows the window's size: the dimmed cover behind a dialog, the
// drawer's backdrop, the notices' barrier. When dismissible, a click outside its content and Escape
// ask it to close (dismissRequested); the screen behind never gets those clicks. Otherwise it can
// let every click through.
class WindowOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit WindowOverlay(QWidget *window);

    QWidget *coveredWindow() const { return m_window; }
    // Painted over the window; transparent (the default) paints nothing.
    void setDim(const QColor &colour);
    QColor dim() const { return m_dim; }
    // Clicks inside this child are the content's own; outside it they dismiss.
    void setContent(QWidget *content) { m_content = content; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // Lets every mouse event through to the window (a cover that only dims).
    void setClickThrough(bool through);

signals:
    void dismissRequested();

protected:
    // The window's size changed, or the overlay was placed over it: lay out the content.
    virtual void coverChanged() {}
    // Covers the window now (also done on every resize of the window).
    void cover();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QColor m_dim = Qt::transparent;
    bool m_dismissible = false;
};
