#pragma once

#include <QColor>
#include <QWidget>

// A plain box: a fill, an optional 1 px border and rounded corners. Children lay out inside it.
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedPanel(const QColor &fill, qreal radius, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill);
    void setBorder(const QColor &border);
    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border = Qt::transparent;
    qreal m_radius;
};
