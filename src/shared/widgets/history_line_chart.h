#pragma once

#include "core/charts/history_chart_scale.h"
#include "shared/widgets/focus_ring.h"

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAreaSeries;
class QLineSeries;
class QValueAxis;

// One line of a history chart: its name, its colour and one value per entry (entry i at x = i). An
// entry without a value (ChartGaps::none) breaks the line and has no tooltip line.
struct HistoryChartSeries
{
    QString name;
    QColor color;
    QList<double> values;

    bool operator==(const HistoryChartSeries &other) const
    {
        return name == other.name && color == other.color && ChartGaps::sameValues(values, other.values);
    }
};

// A point under the pointer (or the keyboard's cursor): which series, which entry, its value.
struct HistoryChartTouch
{
    int series = 0;
    int entry = 0;
    double value = 0;
};

// The frame of every history line chart: curved lines with the area under each at 10 % opacity, a
// grid (a line per value step and per entry, or per few entries where they stand close) inside a border,
// value labels on the left, the dates of at most five entries underneath, and a tooltip for the entry under
// the pointer. Changes of data animate over 150 ms. Without entries it shows the text `noHistoryData`
// instead.
//
// The pointer's tooltip is also reachable from the keyboard: Left / Right move along the entries,
// Home / End jump to the ends, Escape hides it. Its text is the accessible description.
class HistoryLineChart : public QChartView
{
    Q_OBJECT
public:
    static constexpr int kHeight = 200;
    static constexpr int kInsetTop = 24;
    static constexpr int kInsetRight = 16;
    static constexpr int kInsetBottom = 12;
    static constexpr int kTimeLabelHeight = 30;
    static constexpr int kTimeLabelGap = 8;
    static constexpr int kAnimationMs = 150;

    // How a member writes its labels and tooltip; everything else is the frame's.
    struct Labels
    {
        int valueLabelWidth = 30;
        std::function<QString(double value)> valueLabel;
        std::function<QString(const HistoryChartTouch &touch, const HistoryChartSeries &series)> tooltipLine;
        QFont labelFont;
        QColor labelColor;
        QFont tooltipFont;

        // The dashboard's look: small grey labels, body-text tooltips.
        static Labels standard();
    };

    explicit HistoryLineChart(Labels labels, QWidget *parent = nullptr);

    // What to draw: the axes, the lines and the text under each entry (shown under at most five).
    // The same data again changes nothing, so callers may hand it on every notification.
    void setData(const HistoryChartScale &scale, const QList<HistoryChartSeries> &series,
                 const QStringList &entryLabels);

    bool isEmpty() const { return m_scale.lastIndex < 0; }
    const HistoryChartScale &scale() const { return m_scale; }
    const QList<HistoryChartSeries> &series() const { return m_series; }
    const Labels &labels() const { return m_labels; }

    // What the frame writes now: the value labels from the bottom up, and (entry, text) of the
    // labels under the chart, from the left.
    QStringList valueLabelTexts() const;
    QList<std::pair<int, QString>> timeLabelTexts() const;
    // The entry whose tooltip shows, and its lines with their colours; none without a touch.
    std::optional<int> touchedEntry() const { return m_touched; }
    QList<std::pair<QString, QColor>> tooltipLines() const;
    // Shows the tooltip of an entry (clamped to the entries), or hides it.
    void touchEntry(std::optional<int> entry);
    // Where the chart draws an entry's value, in widget coordinates.
    QPointF positionOf(int entry, double value) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One stretch of a series between gaps: its line and the area under it. The lines stand in the
    // order of their series and, within one, of their stretches.
    struct Line
    {
        QLineSeries *line = nullptr;
        QLineSeries *upper = nullptr;
        QAreaSeries *area = nullptr;
    };

    void rebuildSeries();
    void updateSeriesPoints();
    void applyScale();
    void applyGridStep();
    void applyColors();
    void placePlotArea();
    QRectF plotArea() const;
    void drawValueLabels(QPainter &painter) const;
    void drawTimeLabels(QPainter &painter) const;
    void drawLoneEntries(QPainter &painter) const;
    void drawTouch(QPainter &painter) const;
    void drawEmptyText(QPainter &painter) const;
    void touchAt(const QPointF &position);
    void updateAccessibleText();

    Labels m_labels;
    HistoryChartScale m_scale;
    QList<HistoryChartSeries> m_series;
    QStringList m_entryLabels;
    QList<Line> m_lines;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    std::optional<int> m_touched;
    FocusRing m_focusRing;
};
