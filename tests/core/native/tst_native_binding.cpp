// The binding's loading rule and the measurement service's published sequences, against stand-in
// libraries that answer at once and touch no network. Every library is named by its absolute path.
#include "await_task.h"
#include "core/native/native_functions.h"
#include "measurement_test_basics.h"
#include "services/native_speed_test_service.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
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

class TstNativeBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_workDir->isValid());
        m_cwd = std::make_unique<WorkingDirectory>(m_workDir->path());
        QVERIFY(m_cwd->ok());
    }

    void cleanup()
    {
        m_cwd.reset();
        m_workDir.reset();
    }

    void passesTextsAsUtf8_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<double>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc") << 3.0;
        QTest::newRow("non-ascii as utf-8") << QStringLiteral("ação") << 6.0;
        QTest::newRow("empty") << QString() << 0.0;
    }
    void passesTextsAsUtf8()
    {
        QFETCH(QString, host);
        QFETCH(double, bytes);
        NativeFunctions native(QStringLiteral(FAKE_NETPROBE));
        QCOMPARE(native.measureLatency(host, 0), bytes);
    }

    // A library lying in the working directory (a downloaded folder, say) is never loaded: not by
    // its bare name, not where an old build tree kept it.
    void neverLoadsFromTheWorkingDirectory()
    {
        for (const QString &relative :
             {QStringLiteral("libnetprobe.so"), QStringLiteral("netprobe.dll"),
              QStringLiteral("build/libnetprobe.so"),
              QStringLiteral("build/windows/x64/native_build/Debug/netprobe.dll")}) {
            const QString target = QDir(m_workDir->path()).filePath(relative);
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(QFile::copy(QStringLiteral(FAKE_NETPROBE), target));
        }
        const QString expected =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libnetprobe.so"));
        QCOMPARE(NativeFunctions::_searchLibraryPath(), expected);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Erro ao carregar biblioteca nativa: ")));
        QVERIFY_THROWS_EXCEPTION(NativeLibraryError, NativeFunctions());
        for (const QString &relative :
             {QStringLiteral("libnetprobe.so"), QStringLiteral("./libnetprobe.so")}) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                                 "^Erro ao carregar biblioteca nativa: not an absolute")));
            QVERIFY_THROWS_EXCEPTION(NativeLibraryError, NativeFunctions{relative});
        }
    }

    // The program's own folder first; an installation's library folder when the program's folder has none.
    void searchOrder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        const QString beside = QStringLiteral("bin/libnetprobe.so");
        const QString installed = QStringLiteral("lib/lanorix/libnetprobe.so");
        QTest::newRow("beside the program") << QStringList{beside} << beside;
        QTest::newRow("both: beside wins") << QStringList{beside, installed} << beside;
        QTest::newRow("installed") << QStringList{installed} << installed;
        QTest::newRow("none: the expected place") << QStringList{} << beside;
    }
    void searchOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        const QDir root(m_workDir->path());
        QVERIFY(root.mkpath(QStringLiteral("bin")));
        for (const QString &relative : std::as_const(present)) {
            QVERIFY(root.mkpath(QFileInfo(relative).path()));
            QVERIFY(QFile::copy(QStringLiteral(FAKE_NETPROBE), root.filePath(relative)));
        }
        QCOMPARE(NativeFunctions::_searchLibraryPathIn(root.filePath(QStringLiteral("bin"))),
                 root.filePath(expected));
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

private:
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<WorkingDirectory> m_cwd;
};

QTEST_GUILESS_MAIN(TstNativeBinding)
#include "tst_native_binding.moc"
