/*
 * Draws one sidebar row as a ButtonBase. The constructor sets the label, an object name built from
 * the route and a fixed-height, widening size policy. setSelected switches the font weight and the
 * accessible description, then repaints. sizeHint and paintEvent use the same padding, icon and
 * gap constants, so the width the layout reserves matches where the icon and label are drawn.
 */
#include "sidebar_entry.h"

#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"

#include <QPainter>

namespace {
// Horizontal padding is applied on both sides; vertical padding only adds to the height in
// sizeHint, because painting centres content in the full height.
constexpr int kPadH = 20;
constexpr int kPadV = 12;
constexpr int kIconSize = 22;
constexpr int kGap = 12;
} // namespace

SidebarEntry::SidebarEntry(const SidebarItem &item, const QString &label, QWidget *parent)
    : ButtonBase(parent), m_item(item)
{
    setText(label);
    // Gives each row a distinct name from its route, e.g. "sidebarEntry_home".
    setObjectName(QStringLiteral("sidebarEntry_") + item.route);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(OrvixStyle::font(14, 500));
}

void SidebarEntry::setSelected(bool selected)
{
    // Skips the font change and the repaint when the state is unchanged.
    if (m_selected == selected)
        return;
    m_selected = selected;
    setFont(OrvixStyle::font(14, selected ? 600 : 500));
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize SidebarEntry::sizeHint() const
{
    // The height is the taller of the icon and the text, plus top and bottom padding: a font
    // height of 17 gives max(22, 17) + 24 = 46.
    const int h = std::max(kIconSize, fontMetrics().height()) + 2 * kPadV;
    // A label 60 px wide gives 40 + 22 + 12 + 60 = 134 px.
    return {kPadH * 2 + kIconSize + kGap + fontMetrics().horizontalAdvance(text()), h};
}

void SidebarEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = Theme::current();
    const QColor fg = m_selected ? scheme.primary : palette().color(QPalette::WindowText);
    // The tint and the focus ring sit 8 px inside each side of the row.
    const QRectF box = QRectF(rect()).adjusted(8, 0, -8, 0);
    if (m_selected || isHovered() || isDown()) {
        QColor tint = m_selected ? scheme.primary : scheme.onSurface;
        // The selected row and a pressed row use alpha 0.12; a row that is only hovered uses 0.06.
        tint.setAlphaF(m_selected ? 0.12f : (isDown() ? 0.12f : 0.06f));
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 10, 10);
    }
    if (showsFocusRing()) {
        p.setPen(QPen(scheme.primary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 10, 10);
    }
    const int x = kPadH;
    p.setPen(fg);
    p.setFont(AppIcons::font(kIconSize));
    p.drawText(QRect(x, 0, kIconSize, height()), Qt::AlignCenter, QString(AppIcons::glyph(m_item.icon)));
    p.setFont(font());
    const int textX = x + kIconSize + kGap;
    // The text starts at 20 + 22 + 12 = 54 and keeps 20 px of right padding, so a 200 px row
    // leaves 126 px before the label is elided.
    const QString label = fontMetrics().elidedText(text(), Qt::ElideRight, width() - textX - kPadH);
    p.drawText(QRect(textX, 0, width() - textX - kPadH, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}
