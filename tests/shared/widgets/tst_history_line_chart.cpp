/*
 * Tests HistoryLineChart as it draws HistoryChartScale data: value and time labels, the empty
 * state, line and area colours, reuse of series objects, gaps that break a line, the tooltip
 * reached by pointer or keyboard, tooltip wrapping, and grid thinning. Colours are checked by
 * sampling pixels from grab(). Text widths and grid lines are checked through a recording paint
 * device: the chart's view is rendered into it, and its engine keeps each text item with its pen
 * colour and advance, and each straight line mapped to device coordinates with its pen colour. The
 * English catalogue is loaded once before all tests.
 */
#include "core/charts/chart_labels.h"
#include "core/charts/history_chart_scale.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "private_home.h"
#include "shared/widgets/chart_legend_item.h"
#include "shared/widgets/history_line_chart.h"
#include "ui_test_support.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QGraphicsView>
#include <QImage>
#include <QLayout>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Series colours. The checks compare rgb() only, so alpha plays no part.
const QColor kViolet(0xFF4D2FED);
const QColor kBlue(0xFF2F8BED);

// Standard labels with a 60 px value axis and " ms" values. Tooltip values get 0 decimals, so 13
// reads "Ping: 13 ms".
HistoryLineChart::Labels pingLabels()
{
    HistoryLineChart::Labels labels = HistoryLineChart::Labels::standard();
    labels.valueLabelWidth = 60;
    labels.valueLabel = [](double value) {
        return ChartLabels::truncatedValue(value, QStringLiteral(" ms"));
    };
    labels.tooltipLine = [](const HistoryChartTouch &touch, const HistoryChartSeries &series) {
        return ChartLabels::tooltipLine(series.name, touch.value, 0, QStringLiteral(" ms"));
    };
    return labels;
}

// Returns "d0" … "d{count-1}", so each time label can be checked against the entry it names.
QStringList dates(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("d%1").arg(i);
    return texts;
}

// A paint device that keeps what is painted on it: the texts (with their pen colour and advance)
// and the straight lines, in device coordinates.
struct PaintedText
{
    QString text;
    QColor color;
    // Advance of the text item as QTextItem reports it, in device pixels at this device's ratio of
    // 1.
    qreal width = 0;
};
struct Painted
{
    QList<PaintedText> texts;
    QList<std::pair<QLineF, QColor>> lines;
};

// Every feature is claimed so QPainter passes drawing straight to this engine. Only texts and
// straight lines are kept: pixmaps, paths and polygons are dropped.
class RecordingEngine : public QPaintEngine
{
public:
    Painted painted;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only pen and transform are tracked. The pen colours each recording, and the transform maps
    // lines into device coordinates. Text positions are not kept.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        painted.texts.append({item.text(), m_pen.color(), item.width()});
    }
    void drawLines(const QLineF *drawn, int count) override
    {
        for (int i = 0; i < count; ++i)
            painted.lines.append({m_transform.map(drawn[i]), m_pen.color()});
    }
    // QPainter may send integer lines. They are converted so both overloads record the same way.
    void drawLines(const QLine *drawn, int count) override
    {
        for (int i = 0; i < count; ++i)
            painted.lines.append({m_transform.map(QLineF(drawn[i])), m_pen.color()});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}

private:
    QPen m_pen;
    QTransform m_transform;
};

// A device of the viewport's size whose metrics are fixed at 96 dpi, depth 32 and pixel ratio 1,
// so recorded sizes are plain logical pixels.
class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    // Mutable because paintEngine() is const but must return a non-const engine.
    mutable RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Ratio 1 expressed in Qt's scaled form, which is the scale constant itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
};

// Paints the chart as it is now (the plot, its grid, labels and tooltip) onto a recording device.
Painted paintedBy(HistoryLineChart &chart)
{
    RecordingDevice device(chart.viewport()->size());
    {
        // The painter lives in an inner scope, so painting ends before the recording is returned.
        QPainter painter(&device);
        // The cast selects QGraphicsView::render, which paints the scene through the view. Source
        // and target are both the viewport rect, so the mapping is 1:1.
        static_cast<QGraphicsView &>(chart).render(&painter, QRectF(QPointF(0, 0), chart.viewport()->size()),
                                                   chart.viewport()->rect());
    }
    return device.engine.painted;
}

// Vertical grid lines closer than this (in pixels) grey the plot out.
constexpr qreal kReadableGridSpacing = 7.5;

// Shows the chart at a fixed size and lets it lay out.
void show(HistoryLineChart &chart)
{
    // 400 px wide at the chart's own fixed height.
    chart.resize(400, HistoryLineChart::kHeight);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
}

} // namespace

class TestHistoryLineChart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareUiTest();
        I18n::catalogue().load(QStringLiteral("en"));
    }

    void labelsFollowTheScale_data()
    {
        // Per row: the values, the expected value-axis labels from bottom up, and the entries
        // expected to get a time label.
        QTest::addColumn<QList<double>>("pings");
        QTest::addColumn<QStringList>("valueLabels");
        QTest::addColumn<QList<int>>("labelledEntries");

        QList<double> thirty(30, 10.0);
        // A single peak of 30 among tens sets the scale.
        thirty[12] = 30;
        QTest::newRow("30 entries, largest 30")
            << thirty
            << QStringList{QStringLiteral("0 ms"), QStringLiteral("9 ms"), QStringLiteral("18 ms"),
                           QStringLiteral("27 ms"), QStringLiteral("36 ms")}
            << QList<int>{0, 7, 14, 21, 28};
        // All-zero values still give a scale, with one step up to 10 ms.
        QTest::newRow("all zero: the fallback step")
            << QList<double>{0, 0, 0} << QStringList{QStringLiteral("0 ms"), QStringLiteral("10 ms")}
            << QList<int>{0, 1, 2};
        QTest::newRow("one entry") << QList<double>{20}
                                   << QStringList{QStringLiteral("0 ms"), QStringLiteral("6 ms"),
                                                  QStringLiteral("12 ms"), QStringLiteral("18 ms"),
                                                  QStringLiteral("24 ms")}
                                   << QList<int>{0};
    }
    void labelsFollowTheScale()
    {
        QFETCH(QList<double>, pings);
        QFETCH(QStringList, valueLabels);
        QFETCH(QList<int>, labelledEntries);
        HistoryLineChart chart(pingLabels());
        // One series of the pings, labelled by dates() so the time labels can be matched to
        // entries.
        chart.setData(HistoryChartScale::fromValues(pings, 10),
                      {{QStringLiteral("Ping"), QColor(0xFFFF9800), pings}}, dates(int(pings.size())));
        show(chart);
        QVERIFY(!chart.isEmpty());
        QCOMPARE(chart.valueLabelTexts(), valueLabels);
        QList<int> entries;
        // Each time label is an (entry, text) pair, and its text must be that entry's date.
        for (const auto &label : chart.timeLabelTexts()) {
            entries << label.first;
            QCOMPARE(label.second, QStringLiteral("d%1").arg(label.first));
        }
        QCOMPARE(entries, labelledEntries);
    }

    void emptyShowsTheEmptyText()
    {
        HistoryLineChart chart(pingLabels());
        // No values, no points and no dates.
        chart.setData(HistoryChartScale::fromValues({}, 10), {{QStringLiteral("Ping"), Qt::red, {}}}, {});
        show(chart);
        QVERIFY(chart.isEmpty());
        QVERIFY(chart.valueLabelTexts().isEmpty());
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("No history data yet."));
        // The empty chart keeps its fixed height.
        QCOMPARE(chart.height(), HistoryLineChart::kHeight);
    }

    void linesAreDrawnInTheirColours()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        const QList<double> flat(5, 50.0);
        // The scale comes from values of 100, so Download's flat 50 sits halfway up the plot.
        // Upload lies along the bottom.
        chart.setData(
            HistoryChartScale::fromValues(QList<double>(5, 100.0), 10),
            {{QStringLiteral("Download"), kViolet, flat}, {QStringLiteral("Upload"), kBlue, {0, 0, 0, 0, 0}}},
            dates(5));
        show(chart);
        const QImage image = chart.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // positionOf is in logical pixels. The grabbed image is in device pixels, hence the
        // multiplication by the image's ratio.
        const QPointF onLine = chart.positionOf(2, 50) * ratio;
        QCOMPARE(image.pixelColor(onLine.toPoint()).rgb(), kViolet.rgb());
        // Under the line the area is the line colour, faint.
        const QPointF under = chart.positionOf(2, 25) * ratio;
        const QColor fill = image.pixelColor(under.toPoint());
        // The area below the line is tinted, so it is not the line colour, but its blue channel
        // still exceeds green as in the line colour. On failure the sampled colour is printed.
        QVERIFY2(fill != kViolet && fill.blue() > fill.green(), qPrintable(fill.name()));
    }

    void sameDataKeepsTheSeries()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        const HistoryChartSeries series{QStringLiteral("Download"), kViolet, {1, 2, 3}};
        chart.setData(HistoryChartScale::fromValues(series.values, 10), {series}, dates(3));
        const QList<QAbstractSeries *> before = chart.chart()->series();
        chart.setData(HistoryChartScale::fromValues(series.values, 10), {series}, dates(3));
        // Same data twice: the chart keeps the very same QAbstractSeries objects.
        QCOMPARE(chart.chart()->series(), before);
        // New values in the same colours move the lines (animated) rather than replacing them.
        HistoryChartSeries moved = series;
        moved.values << 4;
        chart.setData(HistoryChartScale::fromValues(moved.values, 10), {moved}, dates(4));
        QCOMPARE(chart.chart()->series(), before);
        QCOMPARE(chart.series().first().values.size(), 4);
    }

    // A series without a value for some entries (tests stored before it was measured) breaks its
    // line there: no piece of it crosses a gap, an entry alone between gaps is a dot, and the
    // tooltip of a gap leaves the series out.
    void gapsBreakTheLine()
    {
        // ChartGaps::none marks an entry with no value. Here Under load has values only at entries
        // 1, 2 and 4.
        const double gap = ChartGaps::none;
        const QList<double> loaded{gap, 40, 50, gap, 60};
        HistoryLineChart chart(pingLabels());
        const QList<HistoryChartSeries> series{{QStringLiteral("Ping"), kViolet, {10, 12, 11, 13, 12}},
                                               {QStringLiteral("Under load"), kBlue, loaded}};
        // The scale is built from the larger value of each entry, so both series fit.
        chart.setData(HistoryChartScale::fromValues({10, 40, 50, 13, 60}, 10), series, dates(5));
        show(chart);
        QList<QList<QPointF>> blueLines;
        for (QAbstractSeries *drawn : chart.chart()->series()) {
            auto *line = qobject_cast<QLineSeries *>(drawn);
            if (line && line->pen().color() == kBlue)
                blueLines << line->points();
        }
        // The gaps at entries 0 and 3 split Under load into pieces. Entries 1–2 form one piece,
        // and entry 4 is a piece of a single point.
        QCOMPARE(blueLines.size(), 2); // entries 1-2, and entry 4 alone
        for (const QList<QPointF> &points : blueLines) {
            for (const QPointF &point : points) {
                QVERIFY2(!ChartGaps::isGap(point.y()), "a gap reached the line");
                QVERIFY2((point.x() >= 1 && point.x() <= 2) || point.x() == 4,
                         qPrintable(QString::number(point.x())));
            }
        }
        const QImage image = chart.grab().toImage();
        // The lone entry 4 must still show as a blue dot at its value.
        QCOMPARE(image.pixelColor((chart.positionOf(4, 60) * image.devicePixelRatio()).toPoint()).rgb(),
                 kBlue.rgb());

        // Entry 3 is a gap for Under load, so only Ping has a tooltip line there. Entry 2 has
        // both.
        chart.touchEntry(3);
        QCOMPARE(chart.tooltipLines().size(), 1);
        QCOMPARE(chart.tooltipLines().first().first, QStringLiteral("Ping: 13 ms"));
        chart.touchEntry(2);
        QCOMPARE(chart.tooltipLines().size(), 2);
        QCOMPARE(chart.tooltipLines().last().first, QStringLiteral("Under load: 50 ms"));

        // The same data again, gaps and all, changes nothing.
        const QList<QAbstractSeries *> before = chart.chart()->series();
        chart.setData(HistoryChartScale::fromValues({10, 40, 50, 13, 60}, 10), series, dates(5));
        QCOMPARE(chart.chart()->series(), before);
    }

    void pointerShowsTheTooltip()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        chart.setData(
            HistoryChartScale::fromValues({120, 80}, 10),
            {{QStringLiteral("Download"), kViolet, {100, 80}}, {QStringLiteral("Upload"), kBlue, {120, 10}}},
            dates(2));
        show(chart);
        // Any point inside the plot above entry 1 touches that entry; the value 40 just places the
        // pointer in the plot.
        QTest::mouseMove(chart.viewport(), chart.positionOf(1, 40).toPoint());
        QTRY_COMPARE(chart.touchedEntry(), std::optional<int>(1));
        const auto lines = chart.tooltipLines();
        QCOMPARE(lines.size(), 2);
        // Standard labels show two decimals and no unit.
        QCOMPARE(lines[0].first, QStringLiteral("Download: 80.00"));
        QCOMPARE(lines[0].second, kViolet);
        QCOMPARE(lines[1].first, QStringLiteral("Upload: 10.00"));
        // The accessible description is the entry's date followed by its tooltip lines, separated
        // by commas.
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("d1, Download: 80.00, Upload: 10.00"));
        // Outside the plot, nothing is touched.
        QTest::mouseMove(chart.viewport(), QPoint(2, 2));
        QTRY_COMPARE(chart.touchedEntry(), std::nullopt);
    }

    // A tooltip line wider than the tooltip's 120 px is wrapped, never cut: every piece painted
    // fits, and together they read the whole line.
    void tooltipWrapsInsteadOfCutting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("rows");
        // The "download" line needs two rows within 120 px. The "short" line fits in one.
        QTest::newRow("download") << "Download" << 123.45 << "Download: 123.45 Mbps" << 2;
        QTest::newRow("short") << "Up" << 5.0 << "Up: 5.00 Mbps" << 1;
    }
    void tooltipWrapsInsteadOfCutting()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(QString, line);
        QFETCH(int, rows);
        HistoryLineChart::Labels labels = HistoryLineChart::Labels::standard();
        labels.tooltipLine = [](const HistoryChartTouch &touch, const HistoryChartSeries &series) {
            return ChartLabels::tooltipLine(series.name, touch.value, 2, QStringLiteral(" Mbps"));
        };
        HistoryLineChart chart(labels);
        chart.setData(HistoryChartScale::fromValues({100, value}, 10), {{name, kViolet, {100, value}}},
                      dates(2));
        show(chart);
        chart.touchEntry(1);
        QCOMPARE(chart.tooltipLines().value(0).first, line);

        QStringList painted;
        // Only texts in the series colour are taken as tooltip rows, which keeps other chart texts
        // out of the count.
        for (const PaintedText &text : paintedBy(chart).texts) {
            if (text.color != kViolet)
                continue;
            // Half a pixel of slack for fractional text advances.
            QVERIFY2(text.width <= 120.5,
                     qPrintable(QStringLiteral("%1: %2 px").arg(text.text).arg(text.width)));
            painted << text.text;
        }
        QCOMPARE(painted.size(), rows);
        // The rows joined with single spaces give back the whole line, so wrapping only breaks at
        // spaces and drops no text.
        QCOMPARE(painted.join(QLatin1Char(' ')), line);
    }

    // One vertical grid line per entry while they stand apart; hundreds of entries get a grid thinned
    // to lines that stay apart, not a grey plot.
    void verticalGridStaysReadable_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::newRow("30 entries") << 30 << 400 << 30;
        // A wanted line count of 0 means the number of lines is not fixed. Only the spacing and a
        // minimum of two lines are checked.
        QTest::newRow("300 entries, narrow") << 300 << 400 << 0;
        QTest::newRow("500 entries, wide") << 500 << 1200 << 0;
    }
    void verticalGridStaysReadable()
    {
        QFETCH(int, entries);
        QFETCH(int, width);
        QFETCH(int, lines);
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        const QList<double> zeros(entries, 0.0);
        // All-zero values with a step of 1, so only the vertical grid lines differ between rows.
        chart.setData(HistoryChartScale::fromValues(zeros, 1), {{QStringLiteral("Devices"), kViolet, zeros}},
                      dates(entries));
        chart.resize(width, HistoryLineChart::kHeight);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));

        QList<qreal> xs;
        for (const auto &[drawn, color] : paintedBy(chart).lines) {
            // Grid lines are recognised by their grey pen and by being vertical (equal x at both
            // ends).
            if (color == QColor(0x61, 0x61, 0x61) && qFuzzyCompare(drawn.x1(), drawn.x2()))
                xs << drawn.x1();
        }
        std::sort(xs.begin(), xs.end());
        // After sorting, x positions within 0.5 px are merged, so a line drawn twice or in pieces
        // counts once.
        xs.erase(std::unique(xs.begin(), xs.end(), [](qreal a, qreal b) { return qAbs(a - b) < 0.5; }),
                 xs.end());
        QVERIFY2(xs.size() >= 2, qPrintable(QString::number(xs.size())));
        if (lines > 0)
            QCOMPARE(xs.size(), lines);
        // Every pair of neighbouring grid lines must be at least kReadableGridSpacing apart.
        for (qsizetype i = 1; i < xs.size(); ++i)
            QVERIFY2(xs[i] - xs[i - 1] >= kReadableGridSpacing,
                     qPrintable(QStringLiteral("%1 and %2").arg(xs[i - 1]).arg(xs[i])));
    }

    void keyboardWalksTheEntries()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        chart.setData(HistoryChartScale::fromValues({1, 2, 3}, 10),
                      {{QStringLiteral("Download"), kViolet, {1, 2, 3}}}, dates(3));
        show(chart);
        chart.setFocus(Qt::TabFocusReason);
        // With nothing touched, Right starts at the first entry. End jumps to the last, Right
        // stops there, Left steps back and Escape clears the touch.
        QTest::keyClick(&chart, Qt::Key_Right);
        QCOMPARE(chart.touchedEntry(), std::optional<int>(0));
        QTest::keyClick(&chart, Qt::Key_End);
        QCOMPARE(chart.touchedEntry(), std::optional<int>(2));
        QTest::keyClick(&chart, Qt::Key_Right);
        QCOMPARE(chart.touchedEntry(), std::optional<int>(2));
        QTest::keyClick(&chart, Qt::Key_Left);
        QCOMPARE(chart.touchedEntry(), std::optional<int>(1));
        QTest::keyClick(&chart, Qt::Key_Escape);
        QCOMPARE(chart.touchedEntry(), std::nullopt);
    }

    void legendRow()
    {
        auto *download = new ChartLegendItem(kViolet, QStringLiteral("Download"));
        auto *upload = new ChartLegendItem(kBlue, QStringLiteral("Upload"));
        // row() returns a widget laying out the items. unique_ptr owns the row for the test.
        std::unique_ptr<QWidget> row(ChartLegendItem::row({download, upload}));
        row->resize(400, 30);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QCOMPARE(download->accessibleName(), QStringLiteral("Download"));
        // The gap between the two items is exactly kItemSpacing, with right() being one less than
        // the right edge.
        QCOMPARE(upload->x() - download->geometry().right() - 1, ChartLegendItem::kItemSpacing);
        // Centred: as much room on the left of the first as on the right of the last.
        QVERIFY(qAbs(download->x() - (row->width() - upload->geometry().right() - 1)) <= 1);
        const QImage image = download->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // 6 px in, at half height, must be the item's colour swatch, sampled in device pixels.
        QCOMPARE(image.pixelColor(QPointF(6 * ratio, download->height() / 2.0 * ratio).toPoint()).rgb(),
                 kViolet.rgb());
    }
};

LANORIX_UI_TEST_MAIN(TestHistoryLineChart)
#include "tst_history_line_chart.moc"
