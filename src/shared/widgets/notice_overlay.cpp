#include "notice_overlay.h"

#include "rounded_panel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

NoticeOverlay::NoticeOverlay(QWidget *window, const QColor &fill)
    : QWidget(window), m_window(window), m_panel(new RoundedPanel(fill, 14, this)),
      m_layout(new QVBoxLayout(m_panel))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_panel->setFixedWidth(kPanelWidth);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    m_panel->setPalette(pal);
    if (window)
        window->installEventFilter(this);
}

void NoticeOverlay::present()
{
    relayout();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void NoticeOverlay::relayout()
{
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    const int width = std::min(kPanelWidth, std::max(0, m_window->width() - 2 * kMargin));
    m_panel->setFixedWidth(width);
    m_layout->activate();
    const int height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                     : m_layout->totalSizeHint().height();
    m_panel->setFixedHeight(height);
    m_panel->move(this->width() - width - kMargin, this->height() - height - kMargin);
}

void NoticeOverlay::_closeDialog()
{
    if (m_closing || !isVisible())
        return;
    m_closing = true;
    aboutToClose();
    if (m_window)
        m_window->removeEventFilter(this);
    hide();
    emit closed();
    deleteLater();
}

bool NoticeOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void NoticeOverlay::mousePressEvent(QMouseEvent *event)
{
    // The barrier: a click outside the panel dismisses the notice; the screen behind gets nothing.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        _closeDialog();
    event->accept();
}

void NoticeOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _closeDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}
