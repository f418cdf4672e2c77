/*
 * Paints a fixed-size square button as one icon-font glyph, with a translucent circle behind it
 * while hovered, pressed or showing focus. The setters store the new glyph or colour and ask for a
 * repaint.
 */
#include "icon_button.h"

#include <QPainter>

IconButton::IconButton(AppIcon icon, int glyphSize, int boxSize, QWidget *parent)
    : ButtonBase(parent), m_icon(icon), m_glyph(glyphSize), m_box(boxSize)
{
    setFixedSize(boxSize, boxSize);
}

void IconButton::setGlyph(AppIcon icon)
{
    m_icon = icon;
    update();
}

void IconButton::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a colour of its own, the glyph, veil and ring take the palette's text colour, read
    // again on every paint.
    const QColor color = m_color.value_or(palette().color(QPalette::WindowText));
    if (isHovered() || isDown() || showsFocusRing()) {
        QColor veil = color;
        // A press deepens the veil to 20 % alpha; hover and focus use 12 %.
        veil.setAlphaF(isDown() ? 0.2f : 0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(veil);
        p.drawEllipse(QRectF(rect()));
    }
    if (showsFocusRing()) {
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 px so the 1.5 px pen is not clipped at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setPen(color);
    p.setFont(AppIcons::font(m_glyph));
    p.drawText(rect(), Qt::AlignCenter, QString(AppIcons::glyph(m_icon)));
}
