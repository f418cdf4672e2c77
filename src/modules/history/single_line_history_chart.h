#pragma once

#include "core/charts/history_chart_scale.h"
#include "shared/widgets/history_line_chart.h"

#include <QColor>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class InformationCard;

// A card, closed at first, with one line chart over history records (newest first): one point per
// record, oldest on the left, its value read from `valueKey` (0 where that is not a number). The
// scan history is unbounded: the chart shows the newest kMaxPoints records, which keeps it readable
// and cheap however long the history grows. The chart itself is made each time the card opens, so
// it is laid out at the size it is shown at (a chart sized while hidden keeps a stale frame).
class SingleLineHistoryChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPoints = 500;

    SingleLineHistoryChart(const QString &title, const QString &valueKey, const QColor &color,
                           const QString &unit, QWidget *parent = nullptr);

    void setRecords(const QList<QVariantMap> &records);

    InformationCard *card() const { return m_card; }
    // The chart while the card is open; none before it was first opened.
    HistoryLineChart *chart() const { return m_chart; }
    const QList<double> &values() const { return m_values; }

private:
    void showChart();

    QString m_title;
    QString m_valueKey;
    QColor m_color;
    HistoryLineChart::Labels m_labels;
    HistoryChartScale m_scale;
    QList<double> m_values;
    QStringList m_entryLabels;
    QWidget *m_area;
    HistoryLineChart *m_chart = nullptr;
    InformationCard *m_card;
};
