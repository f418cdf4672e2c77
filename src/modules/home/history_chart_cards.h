#pragma once

#include "core/charts/history_chart_data.h"
#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"
#include "shared/widgets/history_line_chart.h"

#include <QColor>
#include <QList>
#include <QWidget>

class ChartLegendItem;
class InformationCard;

// A dashboard history card: a collapsible card holding a 200 px line chart (or its empty text) and
// the colour key underneath. The members below differ only in their data, lines and units.
class HistoryChartCard : public QWidget
{
    Q_OBJECT
public:
    struct Line
    {
        QString nameKey; // translated for the tooltip and the key
        QColor color;
    };

    HistoryLineChart *chart() const { return m_chart; }
    InformationCard *card() const { return m_card; }
    const QList<ChartLegendItem *> &legend() const { return m_legend; }

protected:
    HistoryChartCard(const QString &titleKey, const QList<Line> &lines, HistoryLineChart::Labels labels,
                     QWidget *parent);
    // Draws `data`; the same data again changes nothing.
    void showData(const HistoryChartData &data);

private:
    QList<Line> m_lines;
    HistoryLineChart *m_chart;
    InformationCard *m_card;
    QList<ChartLegendItem *> m_legend;
};

// Download and upload of the latest speed tests.
class SpeedHistoryChartCard : public HistoryChartCard
{
    Q_OBJECT
public:
    explicit SpeedHistoryChartCard(QWidget *parent = nullptr);
    void setHistory(const QList<NetworkStat> &history);
};

// The ping of the latest speed tests and their latency under load (a gap for a test stored before it
// was measured).
class PingHistoryChartCard : public HistoryChartCard
{
    Q_OBJECT
public:
    explicit PingHistoryChartCard(QWidget *parent = nullptr);
    void setHistory(const QList<NetworkStat> &history);
};

// The number of devices each of the latest scans found.
class DevicesHistoryChartCard : public HistoryChartCard
{
    Q_OBJECT
public:
    explicit DevicesHistoryChartCard(QWidget *parent = nullptr);
    void setHistory(const QList<ScanHistory> &history);
};
