/*
 * A base card widget builds a collapsible InformationCard holding a HistoryLineChart, a colour
 * legend row and a stretch; three subclasses only choose the title key, the lines, the label
 * format and which DashboardCharts function turns their records into chart data. Each setHistory()
 * converts its records and hands them to showData(), which pairs each configured line with the
 * series at the same position, turns the dates into time labels and calls the chart's setData()
 * with the scale from the data.
 */
#include "history_chart_cards.h"

#include "core/charts/chart_labels.h"
#include "core/i18n/i18n.h"
#include "shared/styles/semantic_colors.h"
#include "shared/widgets/chart_legend_item.h"
#include "shared/widgets/information_card.h"

#include <QVBoxLayout>

namespace {

// Builds the axis and tooltip formatters: an axis value is truncated and gets the suffix, and a
// tooltip line shows the series name, the value at tooltipDecimals places and the suffix. Both
// lambdas capture their arguments by value, so the returned labels outlive this call.
HistoryLineChart::Labels labelsWith(int valueLabelWidth, const QString &suffix, int tooltipDecimals)
{
    HistoryLineChart::Labels labels = HistoryLineChart::Labels::standard();
    labels.valueLabelWidth = valueLabelWidth;
    labels.valueLabel = [suffix](double value) { return ChartLabels::truncatedValue(value, suffix); };
    labels.tooltipLine = [suffix, tooltipDecimals](const HistoryChartTouch &touch,
                                                   const HistoryChartSeries &series) {
        return ChartLabels::tooltipLine(series.name, touch.value, tooltipDecimals, suffix);
    };
    return labels;
}

} // namespace

// The chart is created in the initializer list with the labels moved in, so it exists before the
// body adds it to the column.
HistoryChartCard::HistoryChartCard(const QString &titleKey, const QList<Line> &lines,
                                   HistoryLineChart::Labels labels, QWidget *parent)
    : QWidget(parent), m_lines(lines), m_chart(new HistoryLineChart(std::move(labels)))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The chart's height is fixed, so the card's height depends only on the legend and the stretch
    // below it.
    m_chart->setFixedHeight(HistoryLineChart::kHeight);
    m_chart->setAccessibleName(I18n::t(titleKey));
    column->addWidget(m_chart);
    for (const Line &line : m_lines)
        m_legend << new ChartLegendItem(line.color, I18n::t(line.nameKey));
    column->addWidget(ChartLegendItem::row(m_legend));
    column->addStretch(1);

    m_card = new InformationCard(I18n::t(titleKey), content, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    // Fixed horizontally; vertically the card can shrink below its hint but never grows past it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
}

void HistoryChartCard::showData(const HistoryChartData &data)
{
    QList<HistoryChartSeries> series;
    // Only the first min(lines, series) pairs are drawn: with two lines and one series just the
    // first line shows, and any extra series are dropped.
    for (int i = 0; i < m_lines.size() && i < data.series.size(); ++i)
        series << HistoryChartSeries{I18n::t(m_lines[i].nameKey), m_lines[i].color, data.series[i]};
    QStringList entryLabels;
    for (const QString &date : data.dates)
        entryLabels << ChartLabels::timeLabel(date);
    m_chart->setData(data.scale, series, entryLabels);
}

SpeedHistoryChartCard::SpeedHistoryChartCard(QWidget *parent)
    : HistoryChartCard(QStringLiteral("speedHistory"),
                       {{QStringLiteral("download"), QColor(SemanticColors::download)},
                        {QStringLiteral("upload"), QColor(SemanticColors::upload)}},
                       labelsWith(60, QStringLiteral(" Mbps"), 2), parent)
{
    setObjectName(QStringLiteral("speedHistoryChartCard"));
}

void SpeedHistoryChartCard::setHistory(const QList<NetworkStat> &history)
{
    showData(DashboardCharts::speed(history));
}

PingHistoryChartCard::PingHistoryChartCard(QWidget *parent)
    : HistoryChartCard(QStringLiteral("pingHistory"),
                       {{QStringLiteral("ping"), QColor(SemanticColors::ping)},
                        {QStringLiteral("latencyUnderLoadSeries"), QColor(SemanticColors::pingUnderLoad)}},
                       labelsWith(60, QStringLiteral(" ms"), 0), parent)
{
    setObjectName(QStringLiteral("pingHistoryChartCard"));
}

void PingHistoryChartCard::setHistory(const QList<NetworkStat> &history)
{
    showData(DashboardCharts::ping(history));
}

DevicesHistoryChartCard::DevicesHistoryChartCard(QWidget *parent)
    : HistoryChartCard(QStringLiteral("devicesHistory"),
                       {{QStringLiteral("devices"), QColor(SemanticColors::devices)}},
                       labelsWith(30, QString(), 0), parent)
{
    setObjectName(QStringLiteral("devicesHistoryChartCard"));
}

void DevicesHistoryChartCard::setHistory(const QList<ScanHistory> &history)
{
    showData(DashboardCharts::devices(history));
}
