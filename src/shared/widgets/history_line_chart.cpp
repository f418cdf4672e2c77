/*
 * Draws history series as smoothed lines over translucent areas in a QChartView, and paints its
 * own value labels, time labels, dots for lone entries and a tooltip for the touched entry in the
 * foreground. setData stores the scale, series and entry labels, then either moves the points of
 * the existing series or rebuilds them. Each run of non-gap values gets one area-and-line pair in
 * m_lines, in series order, which updateSeriesPoints depends on. The mouse, the keys and focus
 * changes set m_touched through touchEntry, which also refreshes the accessible description and
 * repaints. placePlotArea derives the chart's margins from plotArea, the same rectangle the
 * drawing code uses.
 */
#include "history_line_chart.h"

#include "core/charts/chart_labels.h"
#include "core/charts/smooth_curve.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"
#include "shared/widgets/orvix_decoration.h"

#include <QAreaSeries>
#include <QChart>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Grid and border: one dark grey in both themes; labels a lighter grey that reads on both cards.
const QColor kGridColor(0x61, 0x61, 0x61);
// Grey of the value and time labels; the tooltip rows use each series' own colour instead.
const QColor kLabelGrey(0x9E, 0x9E, 0x9E);
// kLineWidth is also used to size the dots of lone entries; kAreaOpacity is the alpha of the fill
// under each line.
constexpr int kLineWidth = 3;
constexpr qreal kAreaOpacity = 0.10;
// Pieces of curve drawn between two entries.
constexpr int kCurveSamples = 12;
// The tooltip box: the chart view's ordinary look.
constexpr qreal kTooltipRadius = 4;
// Padding inside the tooltip box, its gap from the highest touched point, and the content width
// past which rows wrap.
constexpr qreal kTooltipPaddingX = 16;
constexpr qreal kTooltipPaddingY = 8;
constexpr qreal kTooltipDistance = 16;
constexpr qreal kTooltipMaxContent = 120;
// Vertical grid lines closer than this turn the plot grey: they are thinned out.
constexpr double kMinGridSpacing = 8;

// The rows of `text` within `width`, broken between words (inside a word only when it is wider
// than that).
QStringList wrappedRows(const QString &text, const QFont &font, qreal width)
{
    // WrapAtWordBoundaryOrAnywhere breaks between words, and splits a word only when the word
    // alone is wider than the width.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList rows;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line is given the width before the next is created; trimmed() drops the space left
        // at a break.
        line.setLineWidth(width);
        rows << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return rows;
}

// A tooltip line that does not fit its width is wrapped, not cut: "Download: 123.45 Mbps" breaks
// after the label first, so the value stays with its unit.
QStringList tooltipRows(const QString &line, const QFont &font, qreal width)
{
    // A line that fits is returned whole, even if it has a colon.
    if (QFontMetricsF(font).horizontalAdvance(line) <= width)
        return {line};
    const qsizetype colon = line.indexOf(QLatin1String(": "));
    if (colon < 0)
        return wrappedRows(line, font, width);
    // colon + 1 keeps the colon with the label; colon + 2 skips the space after it.
    return wrappedRows(line.left(colon + 1), font, width) + wrappedRows(line.mid(colon + 2), font, width);
}

// The points of the entries first .. first + count - 1, at x = their entry.
QList<QPointF> indexedPoints(const QList<double> &values, std::pair<int, int> run)
{
    // run is (first index, count), so count points are reserved.
    QList<QPointF> points;
    points.reserve(run.second);
    for (int i = run.first; i < run.first + run.second; ++i)
        points << QPointF(double(i), values[i]);
    return points;
}

} // namespace

HistoryLineChart::Labels HistoryLineChart::Labels::standard()
{
    Labels labels;
    // Default formatters from ChartLabels; valueLabelWidth is left at its default.
    labels.valueLabel = [](double value) { return ChartLabels::truncatedValue(value, {}); };
    labels.tooltipLine = [](const HistoryChartTouch &touch, const HistoryChartSeries &series) {
        return ChartLabels::tooltipLine(series.name, touch.value, 2, {});
    };
    labels.labelFont = OrvixStyle::subtitle1();
    labels.labelColor = kLabelGrey;
    labels.tooltipFont = OrvixStyle::text();
    return labels;
}

HistoryLineChart::HistoryLineChart(Labels labels, QWidget *parent)
    : QChartView(parent), m_labels(std::move(labels)), m_axisX(new QValueAxis), m_axisY(new QValueAxis)
{
    setObjectName(QStringLiteral("historyLineChart"));
    // The height is fixed; only the width follows the layout.
    setFixedHeight(kHeight);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tracking makes mouseMoveEvent fire with no button pressed, so the tooltip follows hovering.
    setMouseTracking(true);
    // StrongFocus lets Tab reach the chart, so the arrow keys can move the touched entry.
    setFocusPolicy(Qt::StrongFocus);
    // The tooltip and labels live in the foreground, which moves with the pointer.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    QChart *c = chart();
    c->legend()->hide();
    c->setBackgroundVisible(false);
    c->setMargins({0, 0, 0, 0});
    c->setBackgroundRoundness(0);
    c->setAnimationDuration(kAnimationMs);
    c->setAnimationEasingCurve(QEasingCurve::Linear);
    for (QValueAxis *axis : {m_axisX, m_axisY}) {
        // The frame writes its own labels (its rules decide which, and where); the axes keep the grid.
        axis->setLabelsVisible(false);
        axis->setLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setTickType(QValueAxis::TicksDynamic);
        // With dynamic ticks anchored at 0, grid lines fall on multiples of the tick interval.
        axis->setTickAnchor(0);
        axis->setTitleVisible(false);
    }
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    // Called with no data yet, so the scale is empty and the description is the no-data text.
    applyColors();
    applyScale();
    updateAccessibleText();
}

void HistoryLineChart::setData(const HistoryChartScale &scale, const QList<HistoryChartSeries> &series,
                               const QStringList &entryLabels)
{
    // Unchanged data returns early, so no animation restarts and nothing is rebuilt.
    if (scale == m_scale && series == m_series && entryLabels == m_entryLabels)
        return;
    // The same colours broken into as many pieces: the points move (and animate) on the lines there are.
    const bool sameLines = series.size() == m_series.size() &&
                           std::equal(series.cbegin(), series.cend(), m_series.cbegin(),
                                      [](const HistoryChartSeries &a, const HistoryChartSeries &b) {
                                          // Same count of series, same colours and same count of
                                          // runs per series means m_lines keeps its layout, and
                                          // only the points need replacing.
                                          return a.color == b.color && ChartGaps::runs(a.values).size() ==
                                                                           ChartGaps::runs(b.values).size();
                                      });
    m_scale = scale;
    m_series = series;
    m_entryLabels = entryLabels;
    if (m_touched)
        m_touched = nearestHistoryEntry(*m_touched, int(m_scale.lastIndex + 1));
    // Animations follow the theme setting at each update.
    chart()->setAnimationOptions(Theme::animationsEnabled() ? QChart::SeriesAnimations : QChart::NoAnimation);
    applyScale();
    if (sameLines)
        updateSeriesPoints();
    else
        rebuildSeries();
    updateAccessibleText();
    viewport()->update();
}

void HistoryLineChart::rebuildSeries()
{
    QChart *c = chart();
    // removeSeries gives each series back to the caller, so it is deleted here.
    for (const Line &line : std::as_const(m_lines)) {
        c->removeSeries(line.area);
        c->removeSeries(line.line);
        delete line.area; // owns its upper line
        delete line.line;
    }
    m_lines.clear();
    for (const HistoryChartSeries &series : std::as_const(m_series)) {
        const QColor color = series.color;
        // One area-and-line pair per run of non-gap values, so gaps leave breaks in the curve.
        for (qsizetype pieces = ChartGaps::runs(series.values).size(); pieces > 0; --pieces) {
            Line line;
            line.upper = new QLineSeries;
            line.area = new QAreaSeries(line.upper);
            // Parenting the upper line to the area ties its lifetime to the area.
            line.upper->setParent(line.area);
            QColor fill = color;
            fill.setAlphaF(kAreaOpacity);
            line.area->setBrush(fill);
            line.area->setPen(Qt::NoPen);
            line.line = new QLineSeries;
            QPen pen(color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            line.line->setPen(pen);
            // Areas first, so that no fill veils another series' line.
            c->addSeries(line.area);
            line.area->attachAxis(m_axisX);
            line.area->attachAxis(m_axisY);
            m_lines << line;
        }
    }
    // Lines are added after every area, so every line is drawn above every fill.
    for (const Line &line : std::as_const(m_lines)) {
        c->addSeries(line.line);
        line.line->attachAxis(m_axisX);
        line.line->attachAxis(m_axisY);
    }
    updateSeriesPoints();
}

void HistoryLineChart::updateSeriesPoints()
{
    // next walks m_lines in the same series-then-run order in which rebuildSeries created them.
    qsizetype next = 0;
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        for (const std::pair<int, int> &run : ChartGaps::runs(m_series[s].values)) {
            // Stops if there are more runs than pairs.
            if (next >= m_lines.size())
                return;
            const Line &line = m_lines[next++];
            const QList<QPointF> curve = smoothCurve(indexedPoints(m_series[s].values, run), kCurveSamples);
            // The same curve goes to the line and to the area's upper edge, so the fill follows
            // the line exactly.
            line.line->replace(curve);
            line.upper->replace(curve);
        }
    }
}

void HistoryLineChart::applyScale()
{
    const bool empty = isEmpty();
    m_axisX->setRange(m_scale.drawnIndexMin(), m_scale.drawnIndexMax());
    // With no data the y range is 0 to 1 and grids and plot background are hidden, leaving room
    // for the empty text.
    m_axisY->setRange(0, empty ? 1 : m_scale.drawnValueMax());
    // A zero or negative step falls back to 1.
    m_axisY->setTickInterval(m_scale.valueStep > 0 ? m_scale.valueStep : 1);
    m_axisX->setGridLineVisible(!empty);
    m_axisY->setGridLineVisible(!empty);
    chart()->setPlotAreaBackgroundVisible(!empty);
    applyGridStep();
}

void HistoryLineChart::applyGridStep()
{
    const double entries = m_scale.drawnIndexMax() - m_scale.drawnIndexMin();
    // Pixels per entry across the plot, for example 400 px over 100 entries gives 4;
    // historyGridEntryStep turns this and kMinGridSpacing into the x tick interval.
    const double spacing = entries > 0 ? plotArea().width() / entries : 0;
    m_axisX->setTickInterval(historyGridEntryStep(spacing, kMinGridSpacing));
}

void HistoryLineChart::applyColors()
{
    const QPen grid(kGridColor, 1);
    m_axisX->setGridLinePen(grid);
    m_axisY->setGridLinePen(grid);
    chart()->setPlotAreaBackgroundBrush(Qt::NoBrush);
    chart()->setPlotAreaBackgroundPen(grid);
}

QRectF HistoryLineChart::plotArea() const
{
    const QRectF all(QPointF(0, 0), QSizeF(viewport()->size()));
    // Leaves room for the value labels on the left and for the time labels under the plot.
    return all.adjusted(m_labels.valueLabelWidth, kInsetTop, -kInsetRight,
                        -(kInsetBottom + kTimeLabelHeight));
}

void HistoryLineChart::placePlotArea()
{
    const QRectF all(QPointF(0, 0), QSizeF(viewport()->size()));
    // The scene and chart both cover the viewport, so the foreground drawing can use viewport
    // coordinates.
    scene()->setSceneRect(all);
    chart()->setGeometry(all);
    // The room around the plot is given as margins rather than as a fixed plot area: Qt Charts
    // (6.4) lays the grid and the border out over its own plot area and would leave them beside
    // the lines.
    const QRectF plot = plotArea();
    // Truncated to whole pixels, since QMargins holds ints.
    chart()->setMargins(QMargins(int(plot.left()), int(plot.top()), int(all.right() - plot.right()),
                                 int(all.bottom() - plot.bottom())));
    // The x grid step depends on the plot's width, so it is recomputed after each resize.
    applyGridStep();
}

void HistoryLineChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    placePlotArea();
}

void HistoryLineChart::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    // The foreground takes colours from the palette (the focus ring, the empty text, the touch
    // dots' outline), so it repaints.
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

QPointF HistoryLineChart::positionOf(int entry, double value) const
{
    // Maps a data point (entry, value) into the chart's coordinates; all foreground positions come
    // from here.
    return chart()->mapToPosition(QPointF(entry, value));
}

QStringList HistoryLineChart::valueLabelTexts() const
{
    QStringList texts;
    // No labels with no data or no formatter; drawValueLabels pairs these texts with valueTicks by
    // index.
    if (isEmpty() || !m_labels.valueLabel)
        return texts;
    for (double tick : m_scale.valueTicks())
        texts << m_labels.valueLabel(tick);
    return texts;
}

QList<std::pair<int, QString>> HistoryLineChart::timeLabelTexts() const
{
    QList<std::pair<int, QString>> texts;
    const int count = int(m_entryLabels.size());
    for (int i = 0; i < count; ++i) {
        // historyTimeLabelEntry decides which entries get a label; each text keeps its entry so it
        // can be placed.
        if (historyTimeLabelEntry(i, count))
            texts.append({i, m_entryLabels[i]});
    }
    return texts;
}

QList<std::pair<QString, QColor>> HistoryLineChart::tooltipLines() const
{
    QList<std::pair<QString, QColor>> lines;
    if (!m_touched || !m_labels.tooltipLine)
        return lines;
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        const HistoryChartSeries &series = m_series[s];
        // Series shorter than the entry, or with a gap there, get no tooltip line.
        if (*m_touched >= series.values.size() || ChartGaps::isGap(series.values[*m_touched]))
            continue;
        const HistoryChartTouch touch{int(s), *m_touched, series.values[*m_touched]};
        lines.append({m_labels.tooltipLine(touch, series), series.color});
    }
    return lines;
}

void HistoryLineChart::touchEntry(std::optional<int> entry)
{
    const std::optional<int> touched =
        entry ? nearestHistoryEntry(*entry, int(m_scale.lastIndex + 1)) : std::nullopt;
    if (touched == m_touched)
        return;
    m_touched = touched;
    updateAccessibleText();
    viewport()->update();
}

void HistoryLineChart::touchAt(const QPointF &position)
{
    // The hit area reaches 8 px beyond the plot's sides and up to the viewport's top, so the
    // pointer near an edge still touches an entry.
    if (isEmpty() || !plotArea().adjusted(-8, -kInsetTop, 8, 0).contains(position)) {
        touchEntry(std::nullopt);
        return;
    }
    const QPointF value = chart()->mapToValue(position);
    // mapToValue gives a fractional x, which is turned into the nearest entry.
    touchEntry(nearestHistoryEntry(value.x(), int(m_scale.lastIndex + 1)));
}

void HistoryLineChart::updateAccessibleText()
{
    if (isEmpty()) {
        setAccessibleDescription(I18n::t(QStringLiteral("noHistoryData")));
        return;
    }
    QStringList lines;
    // The description lists the touched entry's label, then its tooltip lines, joined with commas;
    // with nothing touched, only the tooltip lines (none) remain.
    if (m_touched && *m_touched < m_entryLabels.size() && !m_entryLabels[*m_touched].isEmpty())
        lines << m_entryLabels[*m_touched];
    for (const auto &line : tooltipLines())
        lines << line.first;
    setAccessibleDescription(lines.join(QStringLiteral(", ")));
}

void HistoryLineChart::mouseMoveEvent(QMouseEvent *event)
{
    touchAt(event->position());
    QChartView::mouseMoveEvent(event);
}

void HistoryLineChart::mousePressEvent(QMouseEvent *event)
{
    touchAt(event->position());
    QChartView::mousePressEvent(event);
}

void HistoryLineChart::leaveEvent(QEvent *event)
{
    touchEntry(std::nullopt);
    QChartView::leaveEvent(event);
}

void HistoryLineChart::keyPressEvent(QKeyEvent *event)
{
    // With nothing touched, Left starts at the last entry and Right at the first.
    const int last = int(m_scale.lastIndex);
    switch (event->key()) {
    case Qt::Key_Left:
        touchEntry(m_touched ? std::max(0, *m_touched - 1) : last);
        return;
    case Qt::Key_Right:
        touchEntry(m_touched ? std::min(last, *m_touched + 1) : 0);
        return;
    case Qt::Key_Home:
        touchEntry(0);
        return;
    case Qt::Key_End:
        touchEntry(last);
        return;
    case Qt::Key_Escape:
        // Escape is consumed only when it clears a touch; otherwise it goes on to the page.
        if (m_touched) {
            touchEntry(std::nullopt);
            return;
        }
        break;
    default:
        break;
    }
    // Everything else (Tab above all) belongs to the page, not to a scrolling view.
    QWidget::keyPressEvent(event);
}

void HistoryLineChart::focusInEvent(QFocusEvent *event)
{
    m_focusRing.track(event);
    QChartView::focusInEvent(event);
    viewport()->update();
}

void HistoryLineChart::focusOutEvent(QFocusEvent *event)
{
    // Losing focus clears the touched entry and its tooltip.
    touchEntry(std::nullopt);
    QChartView::focusOutEvent(event);
    viewport()->update();
}

void HistoryLineChart::drawForeground(QPainter *painter, const QRectF &)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Labels, dots and tooltip are drawn only when there is data; the focus ring is drawn in both
    // cases.
    if (isEmpty()) {
        drawEmptyText(*painter);
    } else {
        drawValueLabels(*painter);
        drawTimeLabels(*painter);
        drawLoneEntries(*painter);
        drawTouch(*painter);
    }
    if (m_focusRing.visible(hasFocus())) {
        painter->setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        // The ring runs along the viewport's edge, inset so the pen is not clipped.
        painter->drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter->restore();
}

void HistoryLineChart::drawEmptyText(QPainter &painter) const
{
    painter.setFont(OrvixStyle::text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(viewport()->rect()), Qt::AlignCenter | Qt::TextWordWrap,
                     I18n::t(QStringLiteral("noHistoryData")));
}

void HistoryLineChart::drawValueLabels(QPainter &painter) const
{
    const QStringList texts = valueLabelTexts();
    const QList<double> ticks = m_scale.valueTicks();
    painter.setFont(m_labels.labelFont);
    painter.setPen(m_labels.labelColor);
    const qreal height = QFontMetricsF(m_labels.labelFont).height();
    for (qsizetype i = 0; i < texts.size() && i < ticks.size(); ++i) {
        // Each label is centred on its tick's y, in a column whose width is valueLabelWidth less 4
        // px.
        const qreal y = positionOf(0, ticks[i]).y();
        const QRectF box(0, y - height / 2, m_labels.valueLabelWidth - 4, height);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, texts[i]);
    }
}

void HistoryLineChart::drawTimeLabels(QPainter &painter) const
{
    painter.setFont(m_labels.labelFont);
    painter.setPen(m_labels.labelColor);
    const QFontMetricsF metrics(m_labels.labelFont);
    const qreal top = plotArea().bottom() + kTimeLabelGap;
    const qreal right = viewport()->width();
    const qreal gap = metrics.horizontalAdvance(QLatin1Char(' '));
    // Starting at minus infinity means the first label is always drawn. Example: one drawn at left
    // 0 with width 50 sets drawnUpTo to 50; a next one whose left is 48 is skipped.
    qreal drawnUpTo = -std::numeric_limits<qreal>::infinity();
    for (const auto &[entry, text] : timeLabelTexts()) {
        // Two extra pixels so that AlignCenter does not clip the text.
        const qreal width = metrics.horizontalAdvance(text) + 2;
        const qreal x = positionOf(entry, 0).x();
        // Centred under the entry, but kept inside the chart at either end.
        const qreal left = std::clamp(x - width / 2, 0.0, std::max(0.0, right - width));
        // On a narrow chart a label that would run into the one before it is left out.
        if (left < drawnUpTo + gap)
            continue;
        painter.drawText(QRectF(left, top, width, metrics.height()), Qt::AlignCenter, text);
        drawnUpTo = left + width;
    }
}

void HistoryLineChart::drawLoneEntries(QPainter &painter) const
{
    // An entry with gaps on both sides (or the only entry) makes no line; a dot shows where it stands.
    painter.setPen(Qt::NoPen);
    for (const HistoryChartSeries &series : m_series) {
        painter.setBrush(series.color);
        for (const auto &[first, count] : ChartGaps::runs(series.values)) {
            // A run of one entry gets a dot of radius kLineWidth + 1.5, wider than the line.
            if (count == 1)
                painter.drawEllipse(positionOf(first, series.values[first]), kLineWidth + 1.5,
                                    kLineWidth + 1.5);
        }
    }
}

void HistoryLineChart::drawTouch(QPainter &painter) const
{
    if (!m_touched)
        return;
    const QRectF plot = plotArea();
    const int entry = *m_touched;
    // topY ends at the highest touched point (the smallest y), which places the tooltip; it stays
    // at the plot's bottom if every series has a gap there.
    qreal topY = plot.bottom();
    for (const HistoryChartSeries &series : m_series) {
        if (entry >= series.values.size() || ChartGaps::isGap(series.values[entry]))
            continue;
        const QPointF at = positionOf(entry, series.values[entry]);
        painter.setPen(QPen(series.color, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(at.x(), at.y()), QPointF(at.x(), plot.bottom()));
        // Outlined in the Base colour, so the dot stands apart from the line under it.
        painter.setPen(QPen(palette().color(QPalette::Base), 2));
        painter.setBrush(series.color);
        painter.drawEllipse(at, 5, 5);
        topY = std::min(topY, at.y());
    }

    QList<std::pair<QString, QColor>> rows;
    for (const auto &[text, color] : tooltipLines()) {
        for (const QString &row : tooltipRows(text, m_labels.tooltipFont, kTooltipMaxContent))
            rows.append({row, color});
    }
    // When every series has a gap at this entry, there is no tooltip box.
    if (rows.isEmpty())
        return;
    const QFontMetricsF metrics(m_labels.tooltipFont);
    qreal width = 0;
    for (const auto &row : rows)
        width = std::max(width, std::min(kTooltipMaxContent, metrics.horizontalAdvance(row.first)));
    const qreal lineHeight = metrics.height();
    const QSizeF box(width + 2 * kTooltipPaddingX, rows.size() * lineHeight + 2 * kTooltipPaddingY);
    const qreal x = positionOf(entry, 0).x();
    qreal top = topY - kTooltipDistance - box.height();
    if (top < 0) // no room above the highest point: below it
        top = topY + kTooltipDistance;
    // Centred on the entry but kept inside the viewport at either end.
    const qreal left = std::clamp(x - box.width() / 2, 0.0, std::max(0.0, viewport()->width() - box.width()));
    const QRectF rect(QPointF(left, top), box);

    const bool dark = Theme::isDark();
    // The box colours follow Theme::isDark, not the widget's palette.
    BoxDecoration{dark ? QColor(0xFF18181B) : QColor(Qt::white),
                  dark ? QColor(0xFF3F3F46) : QColor(0xFFE4E4E7), 1, kTooltipRadius}
        .paint(painter, rect);
    painter.setFont(m_labels.tooltipFont);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QRectF row(rect.left() + kTooltipPaddingX, rect.top() + kTooltipPaddingY + i * lineHeight,
                         width, lineHeight);
        painter.setPen(rows[i].second);
        // Each row is written in its series' colour, so wrapped rows keep the colour of their
        // line.
        painter.drawText(row, Qt::AlignCenter, rows[i].first);
    }
}
