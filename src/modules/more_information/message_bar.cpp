/*
 * Shows a transient bar as a child of a window. open() builds it, sizes it and centres it near the
 * bottom edge, raises it, sends an accessibility alert and starts its single-shot timer. The bar
 * watches its window through an event filter and places itself again on each resize. It deletes
 * itself when closed, whether the timer closed it or its action ran.
 */
#include "message_bar.h"

#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"
#include "shared/widgets/orvix_decoration.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Gap kept between the bar and the window's left, right and bottom edges.
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

} // namespace

// Returns null when there is no context or the context has no window. Otherwise it returns the
// bar, which closes and deletes itself, so the caller does not delete it.
MessageBar *MessageBar::open(QWidget *context, const QString &text, const QString &actionLabel,
                             std::function<void()> action)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto *bar = new MessageBar(window, text, actionLabel, std::move(action));
    bar->place();
    bar->show();
    bar->raise();
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // The timer starts only after the bar is placed and shown, so the full duration counts from
    // when the bar appears.
    bar->m_timer.start();
    return bar;
}

MessageBar::MessageBar(QWidget *window, const QString &text, const QString &actionLabel,
                       std::function<void()> action)
    : QWidget(window), m_window(window), m_text(text)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(text);
    const ColorScheme &scheme = Theme::current();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, scheme.onInverseSurface);
    setPalette(pal);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(8);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("messageBarText"));
    label->setWordWrap(true);
    OrvixStyle::apply(label, OrvixStyle::text(), scheme.onInverseSurface);
    layout->addWidget(label, 1);
    if (action && !actionLabel.isEmpty()) {
        m_actionButton = new QPushButton(actionLabel, this);
        m_actionButton->setObjectName(QStringLiteral("messageBarAction"));
        m_actionButton->setStyleSheet(
            QStringLiteral("QPushButton#messageBarAction { color: %1; }").arg(scheme.inversePrimary.name()));
        // The action is moved into the lambda, so the connection holds it. Closing after the
        // action runs removes the bar along with its timer.
        connect(m_actionButton, &QPushButton::clicked, this, [this, action = std::move(action)] {
            action();
            close();
        });
        layout->addWidget(m_actionButton);
    }

    m_timer.setSingleShot(true);
    m_timer.setInterval(kDurationMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    // Without this filter the bar would keep its first geometry when the window is resized.
    window->installEventFilter(this);
}

void MessageBar::place()
{
    if (!m_window)
        return;
    // The width is the window width less both margins, never negative and capped at kMaxWidth. A
    // 500-pixel window gives 468; a 1000-pixel window gives 640.
    const int width = std::min(kMaxWidth, std::max(0, m_window->width() - 2 * kMargin));
    setFixedWidth(width);
    // Word wrap makes the height depend on the width, so the layout's height-for-width is used
    // when it offers one. The final height is at least 48.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    setFixedHeight(std::max(48, height));
    // Centred horizontally, with its bottom edge kMargin above the window's bottom.
    move((m_window->width() - width) / 2, m_window->height() - this->height() - kMargin);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration{Theme::current().inverseSurface, Qt::transparent, 0, 8}.paint(p, QRectF(rect()));
}
