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
#include <QImage>
#include <QLayout>
#include <QTest>

#include <memory>

namespace {

const QColor kViolet(0xFF4D2FED);
const QColor kBlue(0xFF2F8BED);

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

QStringList dates(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("d%1").arg(i);
    return texts;
}

// Shows the chart at a fixed size and lets it lay out.
void show(HistoryLineChart &chart)
{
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
        QTest::addColumn<QList<double>>("pings");
        QTest::addColumn<QStringList>("valueLabels");
        QTest::addColumn<QList<int>>("labelledEntries");

        QList<double> thirty(30, 10.0);
        thirty[12] = 30;
        QTest::newRow("30 entries, largest 30")
            << thirty
            << QStringList{QStringLiteral("0 ms"), QStringLiteral("9 ms"), QStringLiteral("18 ms"),
                           QStringLiteral("27 ms"), QStringLiteral("36 ms")}
            << QList<int>{0, 7, 14, 21, 28};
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
        chart.setData(HistoryChartScale::fromValues(pings, 10),
                      {{QStringLiteral("Ping"), QColor(0xFFFF9800), pings}}, dates(int(pings.size())));
        show(chart);
        QVERIFY(!chart.isEmpty());
        QCOMPARE(chart.valueLabelTexts(), valueLabels);
        QList<int> entries;
        for (const auto &label : chart.timeLabelTexts()) {
            entries << label.first;
            QCOMPARE(label.second, QStringLiteral("d%1").arg(label.first));
        }
        QCOMPARE(entries, labelledEntries);
    }

    void emptyShowsTheEmptyText()
    {
        HistoryLineChart chart(pingLabels());
        chart.setData(HistoryChartScale::fromValues({}, 10), {{QStringLiteral("Ping"), Qt::red, {}}}, {});
        show(chart);
        QVERIFY(chart.isEmpty());
        QVERIFY(chart.valueLabelTexts().isEmpty());
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("No history data yet."));
        QCOMPARE(chart.height(), HistoryLineChart::kHeight);
    }

    void linesAreDrawnInTheirColours()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        const QList<double> flat(5, 50.0);
        chart.setData(
            HistoryChartScale::fromValues(QList<double>(5, 100.0), 10),
            {{QStringLiteral("Download"), kViolet, flat}, {QStringLiteral("Upload"), kBlue, {0, 0, 0, 0, 0}}},
            dates(5));
        show(chart);
        const QImage image = chart.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QPointF onLine = chart.positionOf(2, 50) * ratio;
        QCOMPARE(image.pixelColor(onLine.toPoint()).rgb(), kViolet.rgb());
        // Under the line the area is the line colour, faint.
        const QPointF under = chart.positionOf(2, 25) * ratio;
        const QColor fill = image.pixelColor(under.toPoint());
        QVERIFY2(fill != kViolet && fill.blue() > fill.green(), qPrintable(fill.name()));
    }

    void sameDataKeepsTheSeries()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        const HistoryChartSeries series{QStringLiteral("Download"), kViolet, {1, 2, 3}};
        chart.setData(HistoryChartScale::fromValues(series.values, 10), {series}, dates(3));
        const QList<QAbstractSeries *> before = chart.chart()->series();
        chart.setData(HistoryChartScale::fromValues(series.values, 10), {series}, dates(3));
        QCOMPARE(chart.chart()->series(), before);
        // New values in the same colours move the lines (animated) rather than replacing them.
        HistoryChartSeries moved = series;
        moved.values << 4;
        chart.setData(HistoryChartScale::fromValues(moved.values, 10), {moved}, dates(4));
        QCOMPARE(chart.chart()->series(), before);
        QCOMPARE(chart.series().first().values.size(), 4);
    }

    void pointerShowsTheTooltip()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        chart.setData(
            HistoryChartScale::fromValues({120, 80}, 10),
            {{QStringLiteral("Download"), kViolet, {100, 80}}, {QStringLiteral("Upload"), kBlue, {120, 10}}},
            dates(2));
        show(chart);
        QTest::mouseMove(chart.viewport(), chart.positionOf(1, 40).toPoint());
        QTRY_COMPARE(chart.touchedEntry(), std::optional<int>(1));
        const auto lines = chart.tooltipLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].first, QStringLiteral("Download: 80.00"));
        QCOMPARE(lines[0].second, kViolet);
        QCOMPARE(lines[1].first, QStringLiteral("Upload: 10.00"));
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("d1, Download: 80.00, Upload: 10.00"));
        // Outside the plot, nothing is touched.
        QTest::mouseMove(chart.viewport(), QPoint(2, 2));
        QTRY_COMPARE(chart.touchedEntry(), std::nullopt);
    }

    void keyboardWalksTheEntries()
    {
        HistoryLineChart chart(HistoryLineChart::Labels::standard());
        chart.setData(HistoryChartScale::fromValues({1, 2, 3}, 10),
                      {{QStringLiteral("Download"), kViolet, {1, 2, 3}}}, dates(3));
        show(chart);
        chart.setFocus(Qt::TabFocusReason);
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
        std::unique_ptr<QWidget> row(ChartLegendItem::row({download, upload}));
        row->resize(400, 30);
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        QCOMPARE(download->accessibleName(), QStringLiteral("Download"));
        QCOMPARE(upload->x() - download->geometry().right() - 1, ChartLegendItem::kItemSpacing);
        // Centred: as much room on the left of the first as on the right of the last.
        QVERIFY(qAbs(download->x() - (row->width() - upload->geometry().right() - 1)) <= 1);
        const QImage image = download->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        QCOMPARE(image.pixelColor(QPointF(6 * ratio, download->height() / 2.0 * ratio).toPoint()).rgb(),
                 kViolet.rgb());
    }
};

LANORIX_UI_TEST_MAIN(TestHistoryLineChart)
#include "tst_history_line_chart.moc"
