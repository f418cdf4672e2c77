#include "icon_button.h"

#include <QPainter>

IconButton::IconButton(AppIcon icon, int glyphSize, int boxSize, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_glyph(glyphSize), m_box(boxSize)
{
    setFixedSize(boxSize, boxSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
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
    const QColor color = m_color.value_or(palette().color(QPalette::WindowText));
    if (m_hover || isDown() || m_focusRing.visible(hasFocus())) {
        QColor veil = color;
        veil.setAlphaF(isDown() ? 0.2f : 0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(veil);
        p.drawEllipse(QRectF(rect()));
    }
    if (m_focusRing.visible(hasFocus())) {
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setPen(color);
    p.setFont(AppIcons::font(m_glyph));
    p.drawText(rect(), Qt::AlignCenter, QString(AppIcons::glyph(m_icon)));
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::focusInEvent(QFocusEvent *event)
{
    m_focusRing.track(event);
    QAbstractButton::focusInEvent(event);
}
