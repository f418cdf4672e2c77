/*
 * Keeps the scale, values and time labels of one series ready while the card is closed, and builds
 * a fresh HistoryLineChart inside the card's area each time the card header is tapped open.
 * setPoints() stores the data and, only if a chart exists, hands it over at once. showChart()
 * deletes any chart and, when the card is open, makes a new one from the stored data. The label
 * formatters are set up once in the constructor and passed to every chart that is built.
 */
#include "single_line_history_chart.h"

#include "core/charts/chart_labels.h"
#include "core/history/history_records.h"
#include "shared/styles/orvix_style.h"
#include "shared/widgets/header_card.h"
#include "shared/widgets/information_card.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kValueLabelWidth = 60;
constexpr double kFallbackStep = 10;

// Puts the unit after a space. With an empty unit the text comes back unchanged, so a unitless
// chart gets no trailing space.
QString withUnit(const QString &text, const QString &unit)
{
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

} // namespace

SingleLineHistoryChart::SingleLineHistoryChart(const QString &title, const QColor &color, const QString &unit,
                                               QWidget *parent)
    : QWidget(parent), m_title(title), m_color(color), m_labels(HistoryLineChart::Labels::standard()),
      m_area(new QWidget)
{
    m_labels.valueLabelWidth = kValueLabelWidth;
    m_labels.labelFont = OrvixStyle::font(10, QFont::Bold);
    m_labels.tooltipFont = OrvixStyle::font(14, QFont::Bold);
    // Both formatters capture the title and unit by value, so they stay valid after the
    // constructor's arguments are gone.
    m_labels.valueLabel = [unit](double value) {
        return withUnit(ChartLabels::truncatedValue(value, {}), unit);
    };
    m_labels.tooltipLine = [title, unit](const HistoryChartTouch &touch, const HistoryChartSeries &) {
        return withUnit(ChartLabels::tooltipLine(title, touch.value, 2, {}), unit);
    };
    m_area->setFixedHeight(HistoryLineChart::kHeight);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_card = new InformationCard(title, m_area, false, this);
    // After the card's own handler: the card is open or closed by now.
    connect(m_card->header(), &HeaderCard::tapped, this, &SingleLineHistoryChart::showChart);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void SingleLineHistoryChart::setPoints(const HistoryRecords::ChartPoints &points)
{
    m_values = points.values;
    const double top =
        m_values.isEmpty() ? 0.0 : std::max(0.0, *std::max_element(m_values.begin(), m_values.end()));
    // Worked example: values 5, 20 and 12 give top 20, an axis up to 24 and a step of 5. A
    // negative maximum is clamped to 0, and an empty or all-zero series gets an axis top of 0 with
    // the fallback step of 10, so the step is never zero.
    m_scale.valueMax = top * 1.2;
    m_scale.valueStep = top > 0 ? top / 4 : kFallbackStep;
    // One value gives a last index of 0; an empty list gives -1.
    m_scale.lastIndex = double(m_values.size()) - 1;
    m_entryLabels.clear();
    for (const QString &date : points.dates)
        m_entryLabels << ChartLabels::timeLabel(date);
    // A closed card has no chart, so the stored data waits for showChart().
    if (m_chart)
        m_chart->setData(m_scale, {{m_title, m_color, m_values}}, m_entryLabels);
}

void SingleLineHistoryChart::showChart()
{
    // Deleting first means a closed card holds no chart and an open one never holds two; deleting
    // a null pointer does nothing.
    delete m_chart;
    m_chart = nullptr;
    if (m_card->isHide())
        return;
    m_chart = new HistoryLineChart(m_labels, m_area);
    m_chart->setAccessibleName(m_title);
    // The new chart goes into the area's zero-margin layout, so it takes the area's fixed height.
    m_area->layout()->addWidget(m_chart);
    m_chart->setData(m_scale, {{m_title, m_color, m_values}}, m_entryLabels);
}
