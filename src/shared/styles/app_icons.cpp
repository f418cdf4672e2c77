/*
 * Renders icon-font glyphs as fonts, pixmaps and two-resolution icons.
 */
#include "app_icons.h"

#include <QFont>
#include <QPainter>

QFont AppIcons::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPixmap AppIcons::pixmap(AppIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // Device pixels for the buffer, logical ones for drawing: size 24 at ratio 2 gives a 48×48
    // pixmap with the glyph centred in a 24×24 rect.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(font(size));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(glyph(icon)));
    return pm;
}

QIcon AppIcons::icon(AppIcon icon, const QColor &color, int size)
{
    QIcon result;
    // One-times and two-times copies let QIcon pick the sharper one for the screen.
    result.addPixmap(pixmap(icon, color, size, 1.0));
    result.addPixmap(pixmap(icon, color, size, 2.0));
    return result;
}
