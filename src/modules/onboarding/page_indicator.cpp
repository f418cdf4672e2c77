/*
 * Draws one rounded bar per page. Each bar's width and colour move from short and grey to long and
 * brand-coloured as the pager position nears its index.
 */
#include "page_indicator.h"
#include "shared/styles/semantic_colors.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr qreal kShort = 8;
constexpr qreal kLong = 24;
constexpr qreal kHeight = 8;
constexpr qreal kMargin = 5;
const QColor kActive(SemanticColors::brand);
const QColor kIdle(0xFFD4D4D8);

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
} // namespace

PageIndicator::PageIndicator(int count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setObjectName(QStringLiteral("pageIndicator"));
    setFixedSize(sizeHint());
}

void PageIndicator::setPosition(qreal position)
{
    m_position = position;
    update();
}

qreal PageIndicator::barWidth(int index) const
{
    // Closeness is 1 at the bar's index and falls to 0 one page away. At position 0.25, bar 0 is 8
    // + 16 × 0.75 = 20 wide and bar 1 is 12.
    const qreal closeness = std::max(0.0, 1.0 - std::abs(index - m_position));
    return kShort + (kLong - kShort) * closeness;
}

QSize PageIndicator::sizeHint() const
{
    // Fits every bar at its short width with margins on both sides, plus one long bar's extra
    // length. Between pages the closeness values add up to 1, so the extra never exceeds that.
    return {int(m_count * (kShort + 2 * kMargin) + (kLong - kShort)), int(kHeight)};
}

void PageIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    qreal x = kMargin;
    for (int i = 0; i < m_count; ++i) {
        const qreal w = barWidth(i);
        // The colour blend uses the same 0-to-1 fraction as the width.
        p.setBrush(mix(kIdle, kActive, (w - kShort) / (kLong - kShort)));
        p.drawRoundedRect(QRectF(x, 0, w, kHeight), 4, 4);
        x += w + 2 * kMargin;
    }
}
