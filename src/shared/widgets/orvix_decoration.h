#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A box decoration: fill, border (none when transparent), rounded corners. Every rounded card,
// panel and box of the kit is painted by paint().
struct BoxDecoration
{
    QColor background;
    QColor border;
    qreal borderWidth = 1;
    qreal radius = 0;

    void paint(QPainter &painter, const QRectF &rect) const;
    // The same look for a widget styled by a style sheet (selector included by the caller).
    QString styleSheet() const;
};

class OrvixDecoration
{
public:
    static BoxDecoration deviceCard(const QColor &background, const QColor &border);
};
