#include "orvix_decoration.h"

#include <QPainter>

void BoxDecoration::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(background);
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

QString BoxDecoration::styleSheet() const
{
    return QStringLiteral("background-color: %1; border: %2px solid %3; border-radius: %4px;")
        .arg(background.name(QColor::HexArgb))
        .arg(borderWidth)
        .arg(border.name(QColor::HexArgb))
        .arg(radius);
}

BoxDecoration OrvixDecoration::deviceCard(const QColor &background, const QColor &border)
{
    return {background, border, 1, 4};
}
