#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A box decoration: fill, 1 px border, rounded corners.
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
