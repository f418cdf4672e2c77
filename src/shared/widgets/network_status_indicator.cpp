/*
 * Shows the connection state as a coloured dot beside a one-line label. refresh() maps the
 * controller's three-way isOnline (unknown, online, offline) to a dot colour and a translated
 * text. It runs once at construction and again on each changed signal. paintEvent draws only the
 * dot; the layout places the label to its right.
 */
#include "network_status_indicator.h"
#include "shared/styles/semantic_colors.h"

#include "core/connectivity/connectivity_controller.h"
#include "core/i18n/i18n.h"
#include "elided_label.h"
#include "shared/styles/orvix_style.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int kDot = 8;
constexpr int kGap = 8;

QColor grey(double opacity)
{
    QColor c(0xFF9CA3AF);
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

NetworkStatusIndicator::NetworkStatusIndicator(ConnectivityController *connectivity, QWidget *parent)
    : QWidget(parent), m_connectivity(connectivity), m_label(new ElidedLabel(QString(), 1, this))
{
    setObjectName(QStringLiteral("networkStatusIndicator"));
    auto *row = new QHBoxLayout(this);
    // A left margin of kDot + kGap = 16 px leaves room for the dot painted in paintEvent.
    row->setContentsMargins(kDot + kGap, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("networkStatusText"));
    m_label->setFont(OrvixStyle::subtitle1());
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, QColor(0xFF9CA3AF));
    m_label->setPalette(p);
    row->addWidget(m_label, 1);
    // Without a controller nothing calls refresh again, so the indicator keeps the checking state.
    if (connectivity)
        connect(connectivity, &ConnectivityController::changed, this, &NetworkStatusIndicator::refresh);
    refresh();
}

QString NetworkStatusIndicator::text() const
{
    return m_label->text();
}

void NetworkStatusIndicator::refresh()
{
    // A missing controller and an unknown state both count as checking.
    const std::optional<bool> online = m_connectivity ? m_connectivity->isOnline() : std::nullopt;
    QString key;
    if (!online) {
        // Unknown shows 50 % grey, offline 40 % grey, and online the success colour.
        m_dot = grey(0.5);
        key = QStringLiteral("checkingConnection");
    } else if (*online) {
        m_dot = QColor(SemanticColors::success);
        key = QStringLiteral("activeNetwork");
    } else {
        m_dot = grey(0.4);
        key = QStringLiteral("noConnection");
    }
    m_label->setText(I18n::t(key));
    // The tooltip repeats the translated text.
    setToolTip(m_label->text());
    update();
}

void NetworkStatusIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dot);
    // The dot sits at x = 0, centred vertically.
    p.drawEllipse(QRectF(0, (height() - kDot) / 2.0, kDot, kDot));
}
