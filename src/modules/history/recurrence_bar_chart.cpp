/*
 * Shows which addresses recur most often across scans, as a bar chart inside an InformationCard.
 * `setScans` recomputes `m_bars` (up to `kBars` address / count pairs) and the title, then
 * rebuilds the whole card. `buildChart` makes either an empty-state label or the chart, whose
 * categories are the addresses' last octets. Hovering a bar shows `tooltipOf` for it.
 * `fitBarWidth` re-runs whenever the plot area changes. The constructor calls `setScans({})`, so
 * the empty card is there from the start.
 */
#include "recurrence_bar_chart.h"

#include "core/history/history_records.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/information_card.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGridColor(0x61, 0x61, 0x61);
const QColor kLabelColor(0x78, 0x90, 0x9C); // blue-grey
constexpr int kChartHeight = 200;
constexpr int kMaxValueLines = 6;

QString lastOctet(const QString &address)
{
    return address.section(QLatin1Char('.'), -1);
}

} // namespace

RecurrenceBarChart::RecurrenceBarChart(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setScans({});
}

// An index outside `m_bars` gives an empty tooltip. The address is escaped because the tooltip is
// rich text.
QString RecurrenceBarChart::tooltipOf(int index) const
{
    if (index < 0 || index >= m_bars.size())
        return {};
    const auto &[address, count] = m_bars[index];
    return QStringLiteral("<b style=\"color:white;font-size:14px;\">%1</b><br>"
                          "<span style=\"color:#FFEB3B;font-size:16px;font-weight:500;\">%2</span>")
        .arg(address.toHtmlEscaped(), I18n::t(QStringLiteral("times"), {{QStringLiteral("count"), count}}));
}

void RecurrenceBarChart::setScans(const QList<ScanHistory> &scans)
{
    // Read before the old card is deleted. The new card gets `stateHide()` only when the old one
    // existed and its `isHide()` was false.
    const bool wasOpen = m_card && !m_card->isHide();
    m_bars = HistoryRecords::mostFrequentAddresses(scans, kBars);
    m_title = m_bars.isEmpty() ? I18n::t(QStringLiteral("deviceRecurrence"))
                               : I18n::t(QStringLiteral("deviceRecurrenceTop"),
                                         {{QStringLiteral("count"), int(m_bars.size())}});
    // The title changes with the data: the card is made again, in the state it was in.
    delete m_card;
    // Cleared before `buildChart`: with no bars they stay null, so `fitBarWidth` returns early.
    m_view = nullptr;
    m_series = nullptr;
    m_card = new InformationCard(m_title, buildChart(), false, this);
    if (wasOpen)
        m_card->stateHide();
    m_layout->addWidget(m_card);
}

QWidget *RecurrenceBarChart::buildChart()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (m_bars.isEmpty()) {
        auto *empty = new QLabel(I18n::t(QStringLiteral("noRecurrenceData")), body);
        empty->setObjectName(QStringLiteral("noRecurrenceData"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(kChartHeight);
        OrvixStyle::apply(empty, OrvixStyle::text(), SurfaceColors::secondaryText());
        layout->addWidget(empty);
        return body;
    }

    // Values and categories are appended in `m_bars` order, so bar i is address i; `highest` sets
    // the value axis.
    auto *set = new QBarSet(QString());
    set->setColor(QColor(SemanticColors::download));
    set->setBorderColor(QColor(SemanticColors::download));
    QStringList categories;
    int highest = 0;
    for (const auto &[address, count] : m_bars) {
        *set << count;
        categories << lastOctet(address);
        highest = std::max(highest, count);
    }
    m_series = new QBarSeries;
    m_series->append(set);

    auto *chart = new QChart;
    chart->addSeries(m_series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 24, 16, 12));
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    const QFont labelFont = OrvixStyle::font(10, QFont::Bold);

    auto *axisX = new QBarCategoryAxis;
    axisX->append(categories);
    axisX->setLabelsFont(labelFont);
    axisX->setLabelsColor(kLabelColor);
    axisX->setGridLineVisible(false);
    axisX->setLinePenColor(kGridColor);
    chart->addAxis(axisX, Qt::AlignBottom);
    m_series->attachAxis(axisX);

    auto *axisY = new QValueAxis;
    // The axis runs 20% above the tallest bar. Examples: highest 5 gives 0–6 with interval
    // ceil(6/6) = 1; highest 20 gives 0–24 with interval 4; highest 1 gives 0–1.2 with interval 1.
    axisY->setRange(0, highest * 1.2);
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    // A line at every whole number while that stays readable, else at every few.
    axisY->setTickInterval(std::max(1, int(std::ceil(highest * 1.2 / kMaxValueLines))));
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setLabelsFont(labelFont);
    axisY->setLabelsColor(kLabelColor);
    axisY->setGridLineColor(kGridColor);
    axisY->setLinePenColor(kGridColor);
    chart->addAxis(axisY, Qt::AlignLeft);
    m_series->attachAxis(axisY);

    m_view = new QChartView(chart, body);
    m_view->setObjectName(QStringLiteral("recurrenceChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(kChartHeight);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));
    // A screen reader gets the full addresses and counts as "address: count" pairs joined by "; ",
    // since the bars carry only last octets.
    QStringList described;
    for (const auto &[address, count] : m_bars)
        described << QStringLiteral("%1: %2").arg(address).arg(count);
    m_view->setAccessibleName(m_title);
    m_view->setAccessibleDescription(described.join(QStringLiteral("; ")));
    connect(chart, &QChart::plotAreaChanged, this, &RecurrenceBarChart::fitBarWidth);
    connect(m_series, &QBarSeries::hovered, this, [this](bool status, int index, QBarSet *) {
        if (status)
            QToolTip::showText(QCursor::pos(), tooltipOf(index), m_view);
        else
            QToolTip::hideText();
    });
    layout->addWidget(m_view);

    auto *caption = new QLabel(I18n::t(QStringLiteral("lastIpOctet")), body);
    OrvixStyle::apply(caption, OrvixStyle::font(10, QFont::Normal), SurfaceColors::secondaryText());
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return body;
}

// The bar width is a fraction of the category width, so it is recomputed from `kBarWidth` over
// each category's pixel width and capped at 1; e.g. 16 px in 80 px categories gives 0.2, and
// categories narrower than `kBarWidth` are filled fully.
void RecurrenceBarChart::fitBarWidth()
{
    // Bars of a fixed 16 px, whatever the width of their category.
    if (!m_series || m_bars.isEmpty() || !m_view)
        return;
    const qreal category = m_view->chart()->plotArea().width() / qreal(m_bars.size());
    if (category > 0)
        m_series->setBarWidth(std::min(1.0, kBarWidth / category));
}
