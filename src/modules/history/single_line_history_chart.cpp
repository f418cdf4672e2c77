#include "single_line_history_chart.h"

#include "core/charts/chart_labels.h"
#include "core/history/history_records.h"
#include "shared/styles/orvix_style.h"
#include "shared/widgets/history_line_chart.h"
#include "shared/widgets/information_card.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kValueLabelWidth = 60;
constexpr double kFallbackStep = 10;

QString withUnit(const QString &text, const QString &unit)
{
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

} // namespace

SingleLineHistoryChart::SingleLineHistoryChart(const QString &title, const QString &valueKey,
                                               const QColor &color, const QString &unit, QWidget *parent)
    : QWidget(parent), m_title(title), m_valueKey(valueKey), m_color(color), m_unit(unit)
{
    HistoryLineChart::Labels labels = HistoryLineChart::Labels::standard();
    labels.valueLabelWidth = kValueLabelWidth;
    labels.labelFont = OrvixStyle::font(10, QFont::Bold);
    labels.tooltipFont = OrvixStyle::font(14, QFont::Bold);
    labels.valueLabel = [unit](double value) {
        return withUnit(ChartLabels::truncatedValue(value, {}), unit);
    };
    labels.tooltipLine = [title, unit](const HistoryChartTouch &touch, const HistoryChartSeries &) {
        return withUnit(ChartLabels::tooltipLine(title, touch.value, 2, {}), unit);
    };
    m_chart = new HistoryLineChart(labels);
    m_chart->setFixedHeight(HistoryLineChart::kHeight);
    m_chart->setAccessibleName(title);
    m_card = new InformationCard(title, m_chart, false, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void SingleLineHistoryChart::setRecords(const QList<QVariantMap> &all)
{
    const QList<QVariantMap> records = all.mid(0, kMaxPoints);
    const QList<double> values = HistoryRecords::chartValues(records, m_valueKey);
    HistoryChartScale scale;
    const double top =
        values.isEmpty() ? 0.0 : std::max(0.0, *std::max_element(values.begin(), values.end()));
    scale.valueMax = top * 1.2;
    scale.valueStep = top > 0 ? top / 4 : kFallbackStep;
    scale.lastIndex = double(values.size()) - 1;
    QStringList labels;
    for (const QString &date : HistoryRecords::chartDates(records))
        labels << ChartLabels::timeLabel(date);
    m_chart->setData(scale, {{m_title, m_color, values}}, labels);
}
