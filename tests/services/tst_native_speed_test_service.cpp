// The measurement service's published sequences and its sweep results, against stand-in libraries
// that answer at once and touch no network, and the parsing of the sweep's result text.
#include "await_task.h"
#include "measurement_test_basics.h"
#include "services/native_speed_test_service.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Never the build settings' public servers: the stand-ins ignore these anyway.
SpeedTestEndpoints testEndpoints()
{
    return SpeedTestEndpoints{
        QStringLiteral("198.18.0.1"),  53, QStringLiteral("198.18.0.30"), 80, QStringLiteral("/1GB.zip"),
        QStringLiteral("/upload.php"), 16};
}
constexpr double testPing = 10; // the stand-in's latency: the byte length of "198.18.0.1"

QStringList describe(const QList<SpeedStatus> &records)
{
    QStringList lines;
    for (const SpeedStatus &s : records) {
        lines << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                     .arg(s.status, s.phase)
                     .arg(s.progress, 0, 'g', 17)
                     .arg(s.download, 0, 'g', 17)
                     .arg(s.upload, 0, 'g', 17)
                     .arg(s.ping, 0, 'g', 17)
                     .arg(s.error.value_or(QStringLiteral("-")));
    }
    return lines;
}

// What the stand-in's five progress calls per phase and its results make the service publish.
QList<SpeedStatus> expectedSuccess(double ping)
{
    const double download = 49, upload = 14;
    QList<SpeedStatus> list{{QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0},
                            {QStringLiteral("running"), QStringLiteral("download"), 0, 0, 0, ping}};
    for (int i = 1; i <= 5; ++i)
        list << SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), i / 5.0, 10.0 * i, 0,
                            ping);
    list << SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 1.0, download, 0, ping)
         << SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), 0, download, 0, ping);
    for (int i = 1; i <= 5; ++i)
        list << SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), i / 5.0, download, 3.0 * i,
                            ping);
    list << SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1.0, download, upload, ping);
    return list;
}

class OpenService : public NativeSpeedTestService
{
public:
    using NativeSpeedTestService::_onSpeedUpdate;
    using NativeSpeedTestService::NativeSpeedTestService;
};

} // namespace
class TstNativeSpeedTestService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // What the service makes of the library's result text, whatever produced it.
    void parsesTheSweepResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SubnetDevice>>("devices");
        const auto d = [](const char *ip, const char *mac) {
            return SubnetDevice{QString::fromUtf8(ip), QString::fromUtf8(mac)};
        };
        QTest::newRow("empty array") << QStringLiteral("[]") << QList<SubnetDevice>{};
        QTest::newRow("nothing at all") << QString() << QList<SubnetDevice>{};
        QTest::newRow("one") << QStringLiteral("[{\"ip\":\"192.168.1.1\",\"mac\":\"AA:BB:CC:00:00:01\"}]")
                             << QList<SubnetDevice>{d("192.168.1.1", "AA:BB:CC:00:00:01")};
        QTest::newRow("in the library's order")
            << QStringLiteral("[{\"ip\":\"10.0.0.2\",\"mac\":\"02:00:00:00:00:02\"},{\"ip\":\"10.0.0.10\","
                              "\"mac\":\"02:00:00:00:00:0A\"}]")
            << QList<SubnetDevice>{d("10.0.0.2", "02:00:00:00:00:02"), d("10.0.0.10", "02:00:00:00:00:0A")};
        QTest::newRow("empty mac kept") << QStringLiteral("[{\"ip\":\"10.0.0.7\",\"mac\":\"\"}]")
                                        << QList<SubnetDevice>{d("10.0.0.7", "")};
        QTest::newRow("empty ip skipped")
            << QStringLiteral(
                   "[{\"ip\":\"\",\"mac\":\"02:00:00:00:00:09\"},{\"ip\":\"10.0.0.9\",\"mac\":\"x\"}]")
            << QList<SubnetDevice>{d("10.0.0.9", "x")};
        QTest::newRow("other member order is not an entry")
            << QStringLiteral("[{\"mac\":\"02:00:00:00:00:01\",\"ip\":\"10.0.0.1\"}]")
            << QList<SubnetDevice>{};
        QTest::newRow("spaces are not the library's form")
            << QStringLiteral("[{\"ip\": \"10.0.0.1\", \"mac\": \"m\"}]") << QList<SubnetDevice>{};
        QTest::newRow("cut text: whole entries only")
            << QStringLiteral("[{\"ip\":\"10.0.0.1\",\"mac\":\"a\"},{\"ip\":\"10.0.0.2\",\"ma")
            << QList<SubnetDevice>{d("10.0.0.1", "a")};
    }
    void parsesTheSweepResult()
    {
        QFETCH(QString, text);
        QFETCH(QList<SubnetDevice>, devices);
        QCOMPARE(NativeSpeedTestService::parseScanResult(text), devices);
    }

    void speedTestPublishesTheWholeSequence()
    {
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        awaitTask(service.startTest());
        QCOMPARE(describe(records(spy)), describe(expectedSuccess(testPing)));
        QVERIFY(!service.isRunning());
    }

    void secondStartWhileRunningPublishesNothing()
    {
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        auto first = service.startTest();
        const qsizetype published = spy.count();
        auto second = service.startTest();
        QVERIFY(second.isReady());
        QCOMPARE(spy.count(), published);
        awaitTask(std::move(first));
        QCOMPARE(describe(records(spy)), describe(expectedSuccess(testPing)));
    }

    void progressDuringThePauseIsDropped()
    {
        OpenService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        int lateCalls = 0;
        connect(&service, &NativeSpeedTestService::speedUpdates, this, [&](const SpeedStatus &s) {
            // The record that ends the download carries the result (49), the last live one 50.
            if (s.phase == QLatin1String("download") && s.progress == SpeedStatus::completeProgress &&
                s.download == 49) {
                // Well inside the 500 ms pause that follows this record.
                QTimer::singleShot(100, this, [&] {
                    service._onSpeedUpdate(999, 0.5);
                    ++lateCalls;
                });
            }
        });
        awaitTask(service.startTest());
        QCOMPARE(lateCalls, 1);
        QCOMPARE(describe(records(spy)), describe(expectedSuccess(testPing)));
    }

    void missingExportEndsTheTestWithAnError()
    {
        // This one lacks the upload export.
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE_WITHOUT_UPLOAD));
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Native Speed Test Error: Export not found: "
                                                               "perform_multithreaded_upload_test")));
        awaitTask(service.startTest());

        QList<SpeedStatus> expected = expectedSuccess(1000 + testPing).mid(0, 9);
        const QList<SpeedStatus> actual = records(spy);
        QCOMPARE(actual.size(), expected.size() + 1);
        QCOMPARE(describe(actual.mid(0, expected.size())), describe(expected));
        const SpeedStatus last = actual.last();
        QCOMPARE(last.status, QStringLiteral("error"));
        QCOMPARE(last.phase, QStringLiteral("idle"));
        QCOMPARE(last.progress + last.download + last.upload + last.ping, 0.0);
        QVERIFY(last.error && last.error->contains(QLatin1String("perform_multithreaded_upload_test")));
        QVERIFY(!service.isRunning());
    }

    void disposedServicePublishesNothing()
    {
        OpenService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        service.dispose();
        awaitTask(service.startTest());
        service._onSpeedUpdate(1, 0.5);
        QCOMPARE(spy.count(), 0);
    }

    void scanSubnetReportsProgressAndDevices_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QList<SubnetDevice>>("devices");
        // An entry with an empty ip is not a device; an empty mac is kept.
        QTest::newRow("answers") << QStringLiteral("198.18.0")
                                 << QList<SubnetDevice>{
                                        {QStringLiteral("198.18.0.1"), QStringLiteral("02:18:00:00:00:01")},
                                        {QStringLiteral("198.18.0.7"), QString()},
                                        {QStringLiteral("198.18.0.20"), QStringLiteral("02:18:00:00:00:14")}};
        QTest::newRow("nothing") << QStringLiteral("10.99.0") << QList<SubnetDevice>{};
    }

    void scanSubnetReportsProgressAndDevices()
    {
        QFETCH(QString, base);
        QFETCH(QList<SubnetDevice>, devices);
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        QList<double> progress;
        const QList<SubnetDevice> found =
            awaitTask(service.scanSubnet(base, [&](double fraction) { progress << fraction; }));
        QCOMPARE(progress, (QList<double>{65 / 255.0, 129 / 255.0, 193 / 255.0, 1.0}));
        QCOMPARE(found, devices);
    }
};

QTEST_GUILESS_MAIN(TstNativeSpeedTestService)
#include "tst_native_speed_test_service.moc"
