#include "rounded_panel.h"

#include "orvix_decoration.h"

#include <QPainter>

// Paints a widget's whole rectangle as one BoxDecoration with a 1 px border. Each setter stores
// the new value and schedules a repaint.
RoundedPanel::RoundedPanel(const QColor &fill, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_radius(radius)
{
}

void RoundedPanel::setFill(const QColor &fill)
{
    m_fill = fill;
    // update() queues a repaint, so the new look appears on the next paint.
    update();
}

void RoundedPanel::setBorder(const QColor &border)
{
    m_border = border;
    update();
}

void RoundedPanel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The border defaults to transparent, which BoxDecoration treats as no border at all.
    BoxDecoration{m_fill, m_border, 1, m_radius}.paint(p, QRectF(rect()));
}
