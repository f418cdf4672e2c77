/*
 * Checks the plain computations behind the history charts, with no widgets involved.
 * HistoryChartScale turns a series into a top, a step, ticks and a drawn range, and the label
 * helpers decide which entries get a time label, which entry a position points at and how values
 * and dates read. DashboardCharts builds each chart's series, dates and scale from NetworkStat and
 * ScanHistory lists, with ChartGaps marking entries that have no value. smoothCurve samples a
 * curve through the drawn points. The helpers below give every entry the same fixed date unless
 * one is passed, so only the measured values differ between entries.
 */
#include "core/charts/chart_labels.h"
#include "core/charts/history_chart_data.h"
#include "core/charts/history_chart_scale.h"
#include "core/charts/smooth_curve.h"

#include <QTest>

#include <algorithm>

namespace {

// An empty date means the fixed default timestamp, so callers that don't care about dates can
// leave it out.
NetworkStat stat(double download, double upload, double ping, const QString &date = {})
{
    NetworkStat s;
    s.date = date.isEmpty() ? QStringLiteral("2025-03-07T14:05:09.000") : date;
    s.downloadSpeed = download;
    s.uploadSpeed = upload;
    s.ping = ping;
    return s;
}

// ips is a comma-separated address list; the devices chart counts its entries, so three addresses
// give 3 and an empty string gives 0.
ScanHistory scan(const QString &ips)
{
    ScanHistory s;
    s.date = QStringLiteral("2025-03-07T14:05:09.000");
    s.ips = ips;
    return s;
}

// Asks historyTimeLabelEntry at each whole position 0..count-1 and keeps the entries it names,
// which is how a chart would walk its x axis.
QList<int> labelledEntries(int count)
{
    QList<int> entries;
    for (int i = 0; i < count; ++i) {
        if (const std::optional<int> entry = historyTimeLabelEntry(i, count))
            entries << *entry;
    }
    return entries;
}

} // namespace

class TestHistoryCharts : public QObject
{
    Q_OBJECT
private slots:
    // The top is the largest value times 1.2 (30 gives 36) and the step is a quarter of it (9); an
    // all-zero or empty series keeps a top of 0, takes the fallback step and yields the ticks 0
    // and one step. lastIndex is count - 1, so -1 with no entries.
    void scaleFromTheLargestValue_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("fallbackStep");
        QTest::addColumn<double>("valueMax");
        QTest::addColumn<double>("valueStep");
        QTest::addColumn<double>("lastIndex");
        QTest::addColumn<QList<double>>("ticks");

        QTest::newRow("largest ping 30")
            << QList<double>{12, 30, 7} << 10.0 << 36.0 << 9.0 << 2.0 << QList<double>{0, 9, 18, 27, 36};
        QTest::newRow("all zero: the speed fallback")
            << QList<double>{0, 0, 0} << 10.0 << 0.0 << 10.0 << 2.0 << QList<double>{0, 10};
        QTest::newRow("all zero: the devices fallback")
            << QList<double>{0} << 1.0 << 0.0 << 1.0 << 0.0 << QList<double>{0, 1};
        QTest::newRow("one entry") << QList<double>{5} << 1.0 << 6.0 << 1.5 << 0.0
                                   << QList<double>{0, 1.5, 3, 4.5, 6};
        QTest::newRow("no entries") << QList<double>{} << 10.0 << 0.0 << 10.0 << -1.0 << QList<double>{0, 10};
    }
    void scaleFromTheLargestValue()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, fallbackStep);
        QFETCH(double, valueMax);
        QFETCH(double, valueStep);
        QFETCH(double, lastIndex);
        QFETCH(QList<double>, ticks);
        // fallbackStep is only used when the largest value is zero or there are no values.
        const HistoryChartScale scale = HistoryChartScale::fromValues(values, fallbackStep);
        QCOMPARE(scale.valueMax, valueMax);
        QCOMPARE(scale.valueStep, valueStep);
        QCOMPARE(scale.lastIndex, lastIndex);
        QCOMPARE(scale.valueTicks(), ticks);
    }

    // 123.4 gives a top of 148.08 and a step of 37.02; adding the step four times need not land
    // exactly on the top, yet the last tick must equal it.
    void ticksReachAnUnevenTop()
    {
        // 123.4 x 1.2 cut in four: five labels, the last exactly on the top despite rounding.
        const HistoryChartScale scale = HistoryChartScale::fromValues({123.4}, 10);
        const QList<double> ticks = scale.valueTicks();
        QCOMPARE(ticks.size(), 5);
        QCOMPARE(ticks.last(), scale.valueMax);
    }

    // One entry at index 0 is drawn from -0.5 to 0.5 so it sits centred; with a zero top the drawn
    // top is one fallback step (10). With several entries the range runs 0..lastIndex and the
    // drawn top is the scale's top, 3 × 1.2 = 3.6.
    void drawnRanges()
    {
        // A single entry stands in the middle; a flat zero history is one step high.
        const HistoryChartScale one = HistoryChartScale::fromValues({0}, 10);
        QCOMPARE(one.drawnIndexMin(), -0.5);
        QCOMPARE(one.drawnIndexMax(), 0.5);
        QCOMPARE(one.drawnValueMax(), 10.0);
        const HistoryChartScale many = HistoryChartScale::fromValues({1, 2, 3}, 10);
        QCOMPARE(many.drawnIndexMin(), 0.0);
        QCOMPARE(many.drawnIndexMax(), 2.0);
        QCOMPARE(many.drawnValueMax(), 3.6);
    }

    // Thirty entries label every seventh, five label every second, and fewer than five label each
    // one.
    void timeLabelPositions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("labelled");
        QTest::newRow("30 entries") << 30 << QList<int>{0, 7, 14, 21, 28};
        QTest::newRow("fewer than five: every entry") << 4 << QList<int>{0, 1, 2, 3};
        QTest::newRow("exactly five") << 5 << QList<int>{0, 2, 4};
        QTest::newRow("one") << 1 << QList<int>{0};
        QTest::newRow("none") << 0 << QList<int>{};
    }
    void timeLabelPositions()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, labelled);
        QCOMPARE(labelledEntries(count), labelled);
    }

    // Positions outside 0..count-1 give no label; a fractional position is cut to its whole part,
    // so 2.9 labels entry 2.
    void timeLabelOutsideTheEntries()
    {
        QCOMPARE(historyTimeLabelEntry(-1, 4), std::nullopt);
        QCOMPARE(historyTimeLabelEntry(4, 4), std::nullopt);
        QCOMPARE(historyTimeLabelEntry(2.9, 4), std::optional<int>(2)); // truncated, not rounded
    }

    // The position is rounded to the nearest entry and clamped into 0..count-1, so -3 gives 0 and
    // 99 gives 4; with no entries there is nothing to point at.
    void nearestEntry()
    {
        QCOMPARE(nearestHistoryEntry(2.4, 5), std::optional<int>(2));
        QCOMPARE(nearestHistoryEntry(2.6, 5), std::optional<int>(3));
        QCOMPARE(nearestHistoryEntry(-3, 5), std::optional<int>(0));
        QCOMPARE(nearestHistoryEntry(99, 5), std::optional<int>(4));
        QCOMPARE(nearestHistoryEntry(1, 0), std::nullopt);
    }

    // truncatedValue drops the fraction (148.99 reads 148), while tooltipLine rounds to the given
    // decimals (17.6 with 0 reads 18). timeLabel shows day/month and hours:minutes and returns an
    // empty string for text it cannot read as a date.
    void labelTexts()
    {
        QCOMPARE(ChartLabels::truncatedValue(36, QStringLiteral(" ms")), QStringLiteral("36 ms"));
        QCOMPARE(ChartLabels::truncatedValue(148.99, QStringLiteral(" Mbps")), QStringLiteral("148 Mbps"));
        QCOMPARE(ChartLabels::truncatedValue(2.5, {}), QStringLiteral("2"));
        QCOMPARE(ChartLabels::tooltipLine(QStringLiteral("Download"), 123.456, 2, QStringLiteral(" Mbps")),
                 QStringLiteral("Download: 123.46 Mbps"));
        QCOMPARE(ChartLabels::tooltipLine(QStringLiteral("Ping"), 17.6, 0, QStringLiteral(" ms")),
                 QStringLiteral("Ping: 18 ms"));
        QCOMPARE(ChartLabels::timeLabel(QStringLiteral("2025-03-07T14:05:09.123456")),
                 QStringLiteral("07/03 14:05"));
        QCOMPARE(ChartLabels::timeLabel(QStringLiteral("yesterday")), QString());
    }

    // The speed top is the largest of both series: upload 100 × 1.2 = 120. Series hold download
    // first, then upload, one value per stat in order.
    void dashboardMembers()
    {
        // An upload above its download raises the speed chart's top.
        const QList<NetworkStat> stats{stat(50, 20, 30), stat(40, 100, 12)};
        const HistoryChartData speed = DashboardCharts::speed(stats);
        QCOMPARE(speed.scale.valueMax, 120.0);
        QCOMPARE(speed.series, (QList<QList<double>>{{50, 40}, {20, 100}}));
        QCOMPARE(speed.dates.size(), 2);

        const HistoryChartData ping = DashboardCharts::ping(stats);
        QCOMPARE(ping.scale.valueMax, 36.0);
        QCOMPARE(ping.scale.valueStep, 9.0);
        QCOMPARE(ping.series.first(), (QList<double>{30, 12}));

        const HistoryChartData zeroPing = DashboardCharts::ping({stat(1, 1, 0)});
        // A ping history of all zeros falls back to the ping chart's own step, and an empty device
        // count to the devices one.
        QCOMPARE(zeroPing.scale.valueStep, DashboardCharts::pingFallbackStep);

        const HistoryChartData devices =
            DashboardCharts::devices({scan(QStringLiteral("198.18.0.1,198.18.0.2,198.18.0.9")), scan({})});
        QCOMPARE(devices.series, (QList<QList<double>>{{3, 0}}));
        QCOMPARE(DashboardCharts::devices({scan({})}).scale.valueStep, DashboardCharts::devicesFallbackStep);
        QVERIFY(DashboardCharts::speed({}).isEmpty());
    }

    // The ping chart's second series is the latency under load: the larger of the two directions'
    // medians, the one there is when the other failed, and a gap (never 0) for a test without latency
    // figures. The top makes room for it.
    void pingChartUnderLoad()
    {
        // A nullopt direction stands for one whose measurements are missing; the idle figures just
        // repeat the ping.
        const auto withLatency = [](double ping, std::optional<double> down, std::optional<double> up) {
            NetworkStat s = stat(100, 20, ping);
            LatencyReport report;
            report.idle = {10, 0, ping, ping};
            report.download = {20, down ? 0 : 20, down, down};
            report.upload = {20, up ? 0 : 20, up, up};
            s.latency = report;
            return s;
        };
        const QList<NetworkStat> history{stat(100, 20, 14),
                                         withLatency(12, 80, 250),
                                         withLatency(11, 300, std::nullopt),
                                         withLatency(13, std::nullopt, 90),
                                         withLatency(12, std::nullopt, std::nullopt),
                                         stat(100, 20, 15)};
        // Expected loaded values: entries 0 and 5 have no report and entry 4 has neither
        // direction, so all three are gaps; entry 1 takes max(80, 250) = 250, entry 2 the only
        // median 300, entry 3 the only median 90. The top 360 is 300 × 1.2, well above the largest
        // ping 15.
        const HistoryChartData data = DashboardCharts::ping(history);
        QCOMPARE(data.series.size(), 2);
        QCOMPARE(data.series[0], (QList<double>{14, 12, 11, 13, 12, 15}));
        const QList<double> loaded = data.series[1];
        QCOMPARE(loaded.size(), 6);
        for (int gap : {0, 4, 5})
            QVERIFY2(ChartGaps::isGap(loaded[gap]), qPrintable(QString::number(gap)));
        QCOMPARE(loaded.mid(1, 3), (QList<double>{250, 300, 90}));
        QCOMPARE(data.scale.valueMax, 360.0);
        // runs gives each stretch without gaps as (first index, length): indices 1 to 3 are one
        // run of 3, and {1, gap, 2, 3} gives (0, 1) and (2, 2).
        QCOMPARE(ChartGaps::runs(loaded), (QList<std::pair<int, int>>{{1, 3}}));
        QCOMPARE(ChartGaps::runs({1, ChartGaps::none, 2, 3}), (QList<std::pair<int, int>>{{0, 1}, {2, 2}}));
        // Gaps are equal to gaps: the same history again is the same data, so the chart keeps its lines.
        QVERIFY(DashboardCharts::ping(history) == data);
        // Dropping the first entry shifts every series, so the data must no longer compare equal.
        QVERIFY(!(DashboardCharts::ping(history.mid(1)) == data));
    }

    void curvePassesThroughThePointsWithoutOvershooting()
    {
        const QList<QPointF> points{{0, 0}, {1, 100}, {2, 95}, {3, 0}, {4, 0}, {5, 40}};
        const int samples = 8;
        const QList<QPointF> curve = smoothCurve(points, samples);
        // Eight samples per segment plus the closing point: 5 segments × 8 + 1 = 41 points.
        QCOMPARE(curve.size(), (points.size() - 1) * samples + 1);
        // Every eighth sample is an input point, so the curve passes exactly through each of them.
        for (qsizetype i = 0; i < points.size(); ++i)
            QCOMPARE(curve[i * samples], points[i]);
        // Between two neighbours the curve stays within their values: no dip below 0 after a
        // peak, no bump above 100.
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const double low = std::min(points[i].y(), points[i + 1].y());
            const double high = std::max(points[i].y(), points[i + 1].y());
            for (int s = 0; s <= samples; ++s) {
                const double y = curve[i * samples + s].y();
                QVERIFY2(y >= low - 1e-9 && y <= high + 1e-9,
                         qPrintable(QStringLiteral("segment %1, sample %2: %3").arg(i).arg(s).arg(y)));
            }
        }
        // With only two points the result holds two entries, not the 9 the count above would give.
        QCOMPARE(smoothCurve({{0, 1}, {1, 2}}, samples).size(), 2);
    }
};

// Runs the slots with a QCoreApplication, as the charts here need no display.
QTEST_GUILESS_MAIN(TestHistoryCharts)
#include "tst_history_charts.moc"
