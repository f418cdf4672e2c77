#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// One entry of a chart's key: a filled circle 12 px across in the series colour, 8 px, and the
// label in bold 12 px grey.
class ChartLegendItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDot = 12;
    static constexpr int kGap = 8;
    // Between two items of one key.
    static constexpr int kItemSpacing = 24;

    ChartLegendItem(const QColor &color, const QString &label, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A horizontal key: the items side by side, kItemSpacing apart, centred in the row.
    static QWidget *row(const QList<ChartLegendItem *> &items, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_label;
};
