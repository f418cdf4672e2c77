#include "orvix_decoration.h"

#include <QPainter>

// Paints a box decoration with QPainter, or renders the same values as a style-sheet fragment.
// deviceCard is one preset with a 1 px border and radius 4.
void BoxDecoration::paint(QPainter &painter, const QRectF &rect) const
{
    // The painter's state is saved and restored, so callers keep their own pen, brush and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A border is drawn only when it is both visible and wider than zero. Otherwise no pen is set,
    // so no hairline appears.
    const bool bordered = border.alpha() > 0 && borderWidth > 0;
    painter.setPen(bordered ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(background);
    // The border's centre line lies inside the rectangle, so the whole border shows.
    const qreal inset = bordered ? borderWidth / 2 : 0;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

QString BoxDecoration::styleSheet() const
{
    // The colours are written as #AARRGGBB, so their alpha carries over into the style sheet.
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
