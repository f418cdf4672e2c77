/*
 * Keeps a child widget over its whole window. It watches the window's resize events and calls
 * coverChanged after each one so subclasses can lay out their content. When the overlay is
 * dismissible, a press outside the content or Escape emits dismissRequested.
 */
#include "shared/widgets/window_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

WindowOverlay::WindowOverlay(QWidget *window) : QWidget(window), m_window(window)
{
    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
}

void WindowOverlay::setDim(const QColor &colour)
{
    m_dim = colour;
    update();
}

void WindowOverlay::setClickThrough(bool through)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, through);
}

void WindowOverlay::cover()
{
    // m_window is a QPointer, so once the window is destroyed, cover() does nothing.
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    coverChanged();
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        cover();
    // The resize is passed on, not consumed, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void WindowOverlay::mousePressEvent(QMouseEvent *event)
{
    const bool inside =
        m_content && m_content->isVisible() && m_content->geometry().contains(event->position().toPoint());
    if (m_dismissible && !inside)
        emit dismissRequested();
    // Every press is accepted, dismissible or not, so it never reaches the widgets behind.
    event->accept();
}

void WindowOverlay::keyPressEvent(QKeyEvent *event)
{
    if (m_dismissible && event->key() == Qt::Key_Escape) {
        emit dismissRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowOverlay::paintEvent(QPaintEvent *)
{
    if (m_dim.alpha() > 0)
        QPainter(this).fillRect(rect(), m_dim);
}
