// Latency under load on a test LAN of our own with a shaped link (scripts/testlan): a deep queue
// that fills under sixteen connections, a shallow one, and no shaping, each graded by a whole speed
// test of the real library. Both namespaces use cubic, which fills queues as a home PC's TCP does.
// Transfers are cut to a few seconds (a test setting); everything runs inside the LAN; needs root.
#include "await_task.h"
#include "measurement_test_support.h"
#include "services/native_speed_test_service.h"
#include "string_list.h"
#include "test_lan.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The library this build made, named explicitly; it only ever runs inside a test LAN here.
const QString netprobeLibrary = QStringLiteral(NETPROBE_LIBRARY);
constexpr int server = 30;

} // namespace

class TstLatencyLan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        TESTLAN_REQUIRE();
        QVERIFY2(QFileInfo::exists(netprobeLibrary), "the netprobe library is not built");
    }

    void gradeOnAShapedLink_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("burst");
        QTest::addColumn<QString>("queueLatency");
        QTest::addColumn<QStringList>("grades");
        // A shaped link keeps each transfer busy for its whole five seconds; an unshaped one may
        // move what the server offers or accepts in well under a second, leaving few samples.
        QTest::addColumn<int>("minimumSamples");
        // How far the deep queue fills is up to the connections' windows: a download held it at ~177 ms
        // run after run, an upload at 177-380 ms. Either way far past what a shallow queue adds.
        QTest::newRow("10 Mbit/s, deep queue") << QStringLiteral("10mbit") << QString()
                                               << QStringLiteral("2000ms") << strings({"C", "D", "F"}) << 5;
        QTest::newRow("10 Mbit/s, shallow queue") << QStringLiteral("10mbit") << QStringLiteral("8kb")
                                                  << QStringLiteral("3ms") << strings({"A+", "A"}) << 5;
        QTest::newRow("unshaped") << QString() << QString() << QString() << strings({"A+"}) << 1;
    }

    void gradeOnAShapedLink()
    {
        QFETCH(QString, rate);
        QFETCH(QString, burst);
        QFETCH(QString, queueLatency);
        QFETCH(QStringList, grades);
        QFETCH(int, minimumSamples);
        TestLan lan;
        TestLan::Options options;
        options.httpHost = server;
        options.rate = rate;
        options.burst = burst;
        options.queueLatency = queueLatency;
        options.congestionControl = QStringLiteral("cubic");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        // The latency target is the server itself: its answers wait in the same queues as the data.
        const QString address = TestLan::hostAddress(server);
        const SpeedTestEndpoints endpoints = testLanEndpoints(address);
        NativeSpeedTestService service(endpoints, netprobeLibrary);
        SpeedTestTiming timing;
        timing.transferWindow = std::chrono::seconds(5);
        service.setTiming(timing);
        QSignalSpy reports(&service, &NativeSpeedTestService::latencyMeasured);
        QSignalSpy statuses(&service, &NativeSpeedTestService::speedUpdates);

        awaitTask(service.startTest(), 60000);

        QCOMPARE(statuses.last().at(0).value<SpeedStatus>().status, QStringLiteral("done"));
        QCOMPARE(reports.count(), 1);
        const LatencyReport report = reports.first().at(0).value<LatencyReport>();
        const LatencyVerdict verdict = report.verdict();
        const QString grade = verdict.grade ? LatencyGrades::text(*verdict.grade) : QStringLiteral("none");
        qInfo("%s: idle %.2f ms (jitter %.2f, %d/%d failed), download %.1f ms (p90 %.1f, %d/%d failed), "
              "upload %.1f ms (p90 %.1f, %d/%d failed), grade %s",
              QTest::currentDataTag(), report.idle.median.value_or(-1), report.jitter.value_or(-1),
              report.idle.failed, report.idle.samples, report.download.median.value_or(-1),
              report.download.p90.value_or(-1), report.download.failed, report.download.samples,
              report.upload.median.value_or(-1), report.upload.p90.value_or(-1), report.upload.failed,
              report.upload.samples, qPrintable(grade));

        QCOMPARE(report.idle.samples, 10);
        QCOMPARE(report.idle.failed, 0);
        // A sample every 200 ms while each transfer runs, each one slower under load.
        for (const LatencyWindowSummary &window : {report.download, report.upload})
            QVERIFY2(window.samples >= minimumSamples && window.failed == 0,
                     qPrintable(QString::number(window.samples)));
        QVERIFY2(grades.contains(grade), qPrintable(grade));
    }
};

QTEST_GUILESS_MAIN(TstLatencyLan)
#include "tst_latency_lan.moc"
