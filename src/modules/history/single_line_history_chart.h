#pragma once

#include "core/charts/history_chart_scale.h"
#include "core/history/history_records.h"
#include "shared/widgets/history_line_chart.h"

#include <QColor>
#include <QList>
#include <QWidget>

class InformationCard;

// A card, closed at first, with one line chart over history records: one point per record, oldest on
// the left. The history is unbounded: the owner gives the newest kMaxPoints records, which keeps the
// chart readable and cheap however long the history grows. The chart itself is made each time the
// card opens, so it is laid out at the size it is shown at (a chart sized while hidden keeps a stale
// frame).
class SingleLineHistoryChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPoints = 500;

    SingleLineHistoryChart(const QString &title, const QColor &color, const QString &unit,
                           QWidget *parent = nullptr);

    void setPoints(const HistoryRecords::ChartPoints &points);

    InformationCard *card() const { return m_card; }
    // The chart while the card is open; none before it was first opened.
    HistoryLineChart *chart() const { return m_chart; }
    const QList<double> &values() const { return m_values; }

private:
    void showChart();

    QString m_title;
    QColor m_color;
    HistoryLineChart::Labels m_labels;
    HistoryChartScale m_scale;
    QList<double> m_values;
    QStringList m_entryLabels;
    QWidget *m_area;
    HistoryLineChart *m_chart = nullptr;
    InformationCard *m_card;
};
