/*
 * Draws one chart key entry by hand and sizes it to fit. paintEvent fills a kDot circle centred on
 * the height, then writes the label in grey starting kGap after the circle. sizeHint reserves
 * exactly that width, and the fixed size policy keeps the item at it. row() lines such items up
 * between two equal stretches.
 */
#include "chart_legend_item.h"

#include "shared/styles/orvix_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kLabelGrey(0x9E, 0x9E, 0x9E);

QFont legendFont()
{
    return OrvixStyle::font(12, QFont::Bold);
}

} // namespace

ChartLegendItem::ChartLegendItem(const QColor &color, const QString &label, QWidget *parent)
    : QWidget(parent), m_color(color), m_label(label)
{
    setObjectName(QStringLiteral("chartLegendItem"));
    setFont(legendFont());
    // Screen readers read the key as text.
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChartLegendItem::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Width is the dot, the gap and the label's advance, plus one pixel; height is the taller of
    // the dot and a font line. For example, a 40 px label in a 16 px font gives 12 + 8 + 40 + 1 =
    // 61 by 16.
    return {kDot + kGap + metrics.horizontalAdvance(m_label) + 1, std::max(kDot, metrics.height())};
}

void ChartLegendItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // Dividing by 2.0 keeps the dot centred on odd heights: a height of 17 puts its top at y 2.5.
    p.drawEllipse(QRectF(0, (height() - kDot) / 2.0, kDot, kDot));
    p.setPen(kLabelGrey);
    p.setFont(font());
    p.drawText(QRect(kDot + kGap, 0, width() - kDot - kGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_label);
}

QWidget *ChartLegendItem::row(const QList<ChartLegendItem *> &items, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("chartLegend"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kItemSpacing);
    // The stretches on both sides share the spare width equally, which centres the items; adding
    // the items to the layout moves them into row.
    layout->addStretch(1);
    for (ChartLegendItem *item : items)
        layout->addWidget(item);
    layout->addStretch(1);
    return row;
}
