#include "notice_overlay.h"

#include "rounded_panel.h"

#include <QVBoxLayout>

NoticeOverlay::NoticeOverlay(QWidget *window, const QColor &fill)
    : WindowOverlay(window), m_panel(new RoundedPanel(fill, 14, this)), m_layout(new QVBoxLayout(m_panel))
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
    setContent(m_panel);
    setDismissible(true);
    connect(this, &WindowOverlay::dismissRequested, this, &NoticeOverlay::_closeDialog);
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
    QWidget *window = coveredWindow();
    if (!window)
        return;
    setGeometry(window->rect());
    const int width = std::min(kPanelWidth, std::max(0, window->width() - 2 * kMargin));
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
    if (QWidget *window = coveredWindow())
        window->removeEventFilter(this);
    hide();
    emit closed();
    deleteLater();
}
