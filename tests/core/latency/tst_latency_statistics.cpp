// The latency figures of a speed test over sample series: the median, the 90th percentile and the
// jitter of a window, what counts as a failed sample, and the grade with its thresholds and the
// windows that leave a test without one. Series recorded on the test LAN live in fixtures.
#include "core/dashboard/latency_panel_rules.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/latency/latency_statistics.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

// These metatype declarations let optional figures, grades, gaps and whole series be used as QTest
// data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<LatencyGrade>)
Q_DECLARE_METATYPE(LatencyGradeGap)
Q_DECLARE_METATYPE(LatencySeries)

namespace {

using Samples = QList<double>;

// A recorded series: one sample per line in milliseconds, "-1" for a failed one, "#" comments.
LatencySeries recorded(const QString &name)
{
    // qFatal ends the whole run, not one row, when a fixture cannot be opened.
    QFile file(QStringLiteral(LANORIX_TEST_FIXTURES "/latency/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("missing fixture %s", qPrintable(name));
    LatencySeries series;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray value = line.trimmed();
        if (!value.isEmpty() && !value.startsWith('#'))
            series.add(value.toDouble());
    }
    return series;
}

// The values go through add() first, so its failure rules apply to them. The extra failed count is
// added afterwards, for attempts that gave no value at all.
LatencySeries series(const Samples &values, int failed = 0)
{
    LatencySeries s;
    for (double v : values)
        s.add(v);
    s.failed += failed;
    return s;
}

bool near(const std::optional<double> &actual, const std::optional<double> &expected)
{
    // Two absent values count as equal, and an absent value against a present one does not.
    // Present values must agree within 1e-9.
    if (!actual || !expected)
        return actual.has_value() == expected.has_value();
    return std::abs(*actual - *expected) < 1e-9;
}

QByteArray shown(const std::optional<double> &value)
{
    // Gives the failure text for QVERIFY2: the value to 12 significant digits, or "absent".
    return value ? QByteArray::number(*value, 'g', 12) : QByteArrayLiteral("absent");
}

} // namespace

class TestLatencyStatistics : public QObject
{
    Q_OBJECT
private slots:
    // Loads English so that gradeSentence and I18n::t in verdict() resolve to catalogue text.
    void initTestCase() { I18n::catalogue().load(QStringLiteral("en")); }

    void windowFigures_data()
    {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<std::optional<double>>("median");
        QTest::addColumn<std::optional<double>>("p90");
        QTest::addColumn<std::optional<double>>("jitter");

        // These rows expect the median of the sorted samples, the 90th percentile by linear
        // interpolation between ranks, and the jitter as the mean absolute step between
        // consecutive samples in their given order.
        QTest::newRow("no sample: nothing to tell")
            << Samples{} << std::optional<double>() << std::optional<double>() << std::optional<double>();
        // A single sample has no step, so jitter is absent, while the median and the percentile
        // are the sample itself.
        QTest::newRow("one sample: no jitter") << Samples{12.5} << std::optional<double>(12.5)
                                               << std::optional<double>(12.5) << std::optional<double>();
        // Sorted, the samples are 10,20,30,40, so the median is (20+30)/2 = 25. The rank 0.9×3 =
        // 2.7 gives 30+0.7×10 = 37. In the given order the steps are 30, 20 and 10, averaging 20.
        QTest::newRow("even count: the mean of the middle two, whatever the order")
            << Samples{40, 10, 30, 20} << std::optional<double>(25.0) << std::optional<double>(37.0)
            << std::optional<double>((30 + 20 + 10) / 3.0);
        // Jitter follows the order taken: the same values sorted would give 10.
        QTest::newRow("alternating samples: jitter is their whole swing")
            << Samples{10, 30, 10, 30, 10} << std::optional<double>(10.0) << std::optional<double>(30.0)
            << std::optional<double>(20.0);
        QTest::newRow("steady rise: jitter is the step")
            << Samples{10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30} << std::optional<double>(20.0)
            << std::optional<double>(28.0) << std::optional<double>(2.0);
        // The rank 0.9×9 = 8.1 falls between the last 8 and 408, giving 8+0.1×400 = 48. The jitter
        // is the single jump of 400 spread over nine steps.
        QTest::newRow("one spike moves the 90th percentile, not the median")
            << Samples{8, 8, 8, 8, 8, 8, 8, 8, 8, 408} << std::optional<double>(8.0)
            << std::optional<double>(48.0) << std::optional<double>(400.0 / 9);
    }

    void windowFigures()
    {
        QFETCH(Samples, samples);
        QFETCH(std::optional<double>, median);
        QFETCH(std::optional<double>, p90);
        QFETCH(std::optional<double>, jitter);
        QVERIFY2(near(LatencyStatistics::median(samples), median), shown(LatencyStatistics::median(samples)));
        QVERIFY2(near(LatencyStatistics::percentile(samples, 0.9), p90),
                 shown(LatencyStatistics::percentile(samples, 0.9)));
        QVERIFY2(near(LatencyStatistics::jitter(samples), jitter), shown(LatencyStatistics::jitter(samples)));
    }

    // The library reports a failed connect as -1; a 0 or NaN is no measurement either. Failed samples
    // are counted, never averaged in, and do not break the series for jitter.
    void failedSamplesAreCountedApart()
    {
        // -1, 0 and NaN are counted as failed, and 20, 24, 22 are kept in order. The median is 22,
        // from the sorted 20,22,24. The steps 4 and 2 give a jitter of 3.
        const LatencySeries s = series({20, -1, 0, std::numeric_limits<double>::quiet_NaN(), 24, 22});
        QCOMPARE(s.failed, 3);
        QCOMPARE(s.attempted(), 6);
        QCOMPARE(s.samples, (Samples{20, 24, 22}));
        const LatencyWindowSummary summary = LatencyWindowSummary::of(s);
        // summary.samples counts attempts, failed ones included, not only the kept samples.
        QCOMPARE(summary.samples, 6);
        QCOMPARE(summary.failed, 3);
        QCOMPARE(summary.median, std::optional<double>(22.0));
        QVERIFY(summary.usable()); // exactly half failed
        // 3 failed out of 5 is more than half. An empty series is unusable too.
        QVERIFY(!LatencyWindowSummary::of(series({20, 24}, 3)).usable());
        QVERIFY(!LatencyWindowSummary::of(series({})).usable());
        QCOMPARE(LatencyStatistics::jitter(s.samples), std::optional<double>(3.0));
    }

    void gradeThresholds_data()
    {
        QTest::addColumn<double>("increase");
        QTest::addColumn<QString>("grade");
        // Each threshold includes its lower bound: 5 gives A, 30 gives B, 60 gives C, 200 gives D
        // and 400 gives F. Anything below 5, including negative values, gives A+.
        QTest::newRow("lower than idle") << -3.0 << QStringLiteral("A+");
        QTest::newRow("4.9 ms") << 4.9 << QStringLiteral("A+");
        QTest::newRow("5 ms") << 5.0 << QStringLiteral("A");
        QTest::newRow("29.9 ms") << 29.9 << QStringLiteral("A");
        QTest::newRow("30 ms") << 30.0 << QStringLiteral("B");
        QTest::newRow("60 ms") << 60.0 << QStringLiteral("C");
        QTest::newRow("199 ms") << 199.0 << QStringLiteral("C");
        QTest::newRow("200 ms") << 200.0 << QStringLiteral("D");
        QTest::newRow("399.9 ms") << 399.9 << QStringLiteral("D");
        QTest::newRow("400 ms") << 400.0 << QStringLiteral("F");
        QTest::newRow("two seconds") << 2000.0 << QStringLiteral("F");
    }

    void gradeThresholds()
    {
        QFETCH(double, increase);
        QFETCH(QString, grade);
        const LatencyGrade g = LatencyGrades::forIncrease(increase);
        QCOMPARE(LatencyGrades::text(g), grade);
        // fromText must round-trip text for every grade.
        QCOMPARE(LatencyGrades::fromText(grade), std::optional<LatencyGrade>(g));
    }

    // The rise of the loaded median over the idle median, the larger of the two directions; a window
    // in which more than half of the samples failed leaves the test without a grade, and says which.
    void verdict_data()
    {
        QTest::addColumn<LatencySeries>("idle");
        QTest::addColumn<LatencySeries>("download");
        QTest::addColumn<LatencySeries>("upload");
        QTest::addColumn<std::optional<LatencyGrade>>("grade");
        QTest::addColumn<LatencyGradeGap>("gap");
        QTest::addColumn<std::optional<double>>("increase");

        // Sorted, the idle series has six 10s in the middle, so its median is (10+10)/2 = 10, the
        // baseline in every usable row.
        const LatencySeries idle = series({10, 11, 10, 12, 10, 10, 11, 10, 10, 13});
        // The upload median is (250+260)/2 = 255, a rise of 245, which gives D. The 900 does not
        // move the median, and the download rise of 5 is the smaller one.
        QTest::newRow("upload swells the queue: the larger direction counts")
            << idle << series({14, 15, 16}) << series({250, 260, 240, 900}) << std::optional(LatencyGrade::D)
            << LatencyGradeGap::None << std::optional<double>(255.0 - 10);
        QTest::newRow("download swells the queue")
            << idle << series({50, 52, 48}) << series({11, 12}) << std::optional(LatencyGrade::B)
            << LatencyGradeGap::None << std::optional<double>(40.0);
        // 2 failed of 4 and 1 failed of 2 are exactly half, so the windows still grade. The
        // download median of 23 is a rise of 13, which gives A.
        QTest::newRow("half failed still grades")
            << idle << series({22, 24}, 2) << series({12}, 1) << std::optional(LatencyGrade::A)
            << LatencyGradeGap::None << std::optional<double>(13.0);
        QTest::newRow("idle mostly failed")
            << series({10, 11}, 8) << series({12}) << series({12}) << std::optional<LatencyGrade>()
            << LatencyGradeGap::Idle << std::optional<double>();
        QTest::newRow("download mostly failed")
            << idle << series({300}, 2) << series({12}) << std::optional<LatencyGrade>()
            << LatencyGradeGap::Download << std::optional<double>();
        QTest::newRow("upload mostly failed")
            << idle << series({12}) << series({}, 4) << std::optional<LatencyGrade>()
            << LatencyGradeGap::Upload << std::optional<double>();
        // An upload window with no samples and no failures is still unusable and reported as the
        // Upload gap.
        QTest::newRow("a window without any sample")
            << idle << series({12}) << series({}) << std::optional<LatencyGrade>() << LatencyGradeGap::Upload
            << std::optional<double>();
    }

    void verdict()
    {
        QFETCH(LatencySeries, idle);
        QFETCH(LatencySeries, download);
        QFETCH(LatencySeries, upload);
        QFETCH(std::optional<LatencyGrade>, grade);
        QFETCH(LatencyGradeGap, gap);
        QFETCH(std::optional<double>, increase);
        const LatencyVerdict v = LatencyReport::of(idle, download, upload).verdict();
        QCOMPARE(v.grade, grade);
        QCOMPARE(v.gap, gap);
        QVERIFY2(near(v.increase, increase), shown(v.increase));
        // What the panel says: the meaning of a grade, or the reason there is none.
        const QString sentence = LatencyPanelRules::gradeSentence(LatencyReport::of(idle, download, upload));
        // The sentence must match the catalogue text for the grade's meaning key or the gap key
        // exactly. It must also be non-empty and must not start with "latency".
        QCOMPARE(sentence, I18n::t(grade ? LatencyGrades::meaningKey(*grade) : LatencyGrades::gapKey(gap)));
        QVERIFY(!sentence.isEmpty() && !sentence.startsWith(QLatin1String("latency")));
    }

    // Series recorded on the test LAN (10 Mbit/s, cubic, 16 connections; a busy machine, hence the
    // idle jitter of the first), with figures worked out apart from this code.
    void recordedSeries_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("loadedSamples"); // download, upload
        QTest::addColumn<Samples>("idle");      // median, jitter
        QTest::addColumn<Samples>("download");  // median, 90th percentile, jitter
        QTest::addColumn<Samples>("upload");    // median, 90th percentile, jitter
        QTest::addColumn<QString>("grade");
        QTest::newRow("deep queue") << QStringLiteral("10mbit-deep-queue") << 71 + 72
                                    << Samples{10.491, 12.65175} << Samples{785.798, 813.518, 30.448686}
                                    << Samples{475.859, 496.7831, 29.403169} << QStringLiteral("F");
        QTest::newRow("shallow queue")
            << QStringLiteral("10mbit-shallow-queue") << 75 + 75 << Samples{0.152, 0.033}
            << Samples{8.374, 19.9428, 6.294568} << Samples{9.484, 25.4568, 7.765527} << QStringLiteral("A");
    }

    void recordedSeries()
    {
        QFETCH(QString, link);
        QFETCH(int, loadedSamples);
        QFETCH(Samples, idle);
        QFETCH(Samples, download);
        QFETCH(Samples, upload);
        QFETCH(QString, grade);
        // Recorded figures are checked within a looser 1e-4.
        const auto close = [](const std::optional<double> &actual, double expected) {
            return actual && std::abs(*actual - expected) < 1e-4;
        };
        const LatencySeries idleSeries = recorded(link + QStringLiteral("-idle.txt"));
        const LatencySeries downloadSeries = recorded(link + QStringLiteral("-download.txt"));
        const LatencySeries uploadSeries = recorded(link + QStringLiteral("-upload.txt"));
        // attempted() includes failed probes, so 71+72 and 75+75 count every probe of the loaded
        // windows.
        QCOMPARE(downloadSeries.attempted() + uploadSeries.attempted(), loadedSamples);
        const LatencyReport report = LatencyReport::of(idleSeries, downloadSeries, uploadSeries);
        QVERIFY2(close(report.idle.median, idle[0]), shown(report.idle.median));
        // report.jitter is compared against the idle jitter, the second idle figure.
        QVERIFY2(close(report.jitter, idle[1]), shown(report.jitter));
        // Each entry pairs a window's summary with its series, which is held by reference, and the
        // expected figures.
        const struct
        {
            LatencyWindowSummary summary;
            const LatencySeries &series;
            Samples expected;
        } windows[] = {{report.download, downloadSeries, download}, {report.upload, uploadSeries, upload}};
        for (const auto &w : windows) {
            QVERIFY2(close(w.summary.median, w.expected[0]), shown(w.summary.median));
            QVERIFY2(close(w.summary.p90, w.expected[1]), shown(w.summary.p90));
            // Window jitter is recomputed from the series' kept samples, not taken from the
            // summary.
            QVERIFY2(close(LatencyStatistics::jitter(w.series.samples), w.expected[2]),
                     shown(LatencyStatistics::jitter(w.series.samples)));
        }
        QCOMPARE(LatencyGrades::text(*report.verdict().grade), grade);
    }
};

QTEST_GUILESS_MAIN(TestLatencyStatistics)
#include "tst_latency_statistics.moc"
