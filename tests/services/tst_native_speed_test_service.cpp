// The measurement service's published sequences and its sweep results, against stand-in libraries
// that answer at once and touch no network, and the parsing of the sweep's result text.
#include "await_task.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "measurement_test_basics.h"
#include "services/native_speed_test_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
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

// Turns each record into one slash-joined line, so that QCOMPARE on two such lists shows the first
// record that differs rather than only that the lists differ.
QStringList describe(const QList<SpeedStatus> &records)
{
    // The numbers are written with 'g' and 17 significant digits, enough to round-trip any double.
    // Two lines therefore match only when the values are equal, not merely when they print alike.
    QStringList lines;
    // The error is written as "-" when absent, so a record with no error never matches one whose
    // error is an empty string.
    for (const SpeedStatus &s : records) {
        lines << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                     .arg(s.status, s.phase)
                     .arg(s.progress, 0, 'g', 17)
                     .arg(s.download, 0, 'g', 17)
                     .arg(s.upload, 0, 'g', 17)
                     .arg(s.ping, 0, 'g', 17)
                     .arg(s.error.value_or(QStringLiteral("-")));
    }
    // One line per record, in the order published.
    return lines;
}

// What the stand-in's five progress calls per phase and its results make the service publish.
QList<SpeedStatus> expectedSuccess(double ping)
{
    const double download = 49, upload = 14;
    // The "starting" record carries no ping; the first "running" one is the first to carry it.
    QList<SpeedStatus> list{{QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0},
                            {QStringLiteral("running"), QStringLiteral("download"), 0, 0, 0, ping}};
    // Download progress: fractions 0.2, 0.4 … 1.0 with rates 10, 20 … 50, and upload still 0.
    for (int i = 1; i <= 5; ++i)
        list << SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), i / 5.0, 10.0 * i, 0,
                            ping);
    // Two records close the download: its result at full progress, then the upload at 0 with the
    // download result kept.
    list << SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 1.0, download, 0, ping)
         << SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), 0, download, 0, ping);
    // Upload progress: rates 3, 6 … 15, with the download result carried in each record.
    for (int i = 1; i <= 5; ++i)
        list << SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), i / 5.0, download, 3.0 * i,
                            ping);
    // Fifteen records in all: 2 + 5 + 2 + 5 + 1. The failure cases cut this list at 7 (after the
    // live download records) or 14 (all but "done").
    list << SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1.0, download, upload, ping);
    // Shared by every test whose run succeeds, so any change in sequencing shows up in all of them
    // at once.
    return list;
}

// The paced stand-in's latency: idle, and while a transfer fills its queue.
constexpr double pacedIdle = 12, pacedLoaded = 162;

SpeedTestEndpoints pacedEndpoints(const QString &latencyHost)
{
    SpeedTestEndpoints endpoints = testEndpoints();
    // For example, "down.test" never answers and "busy.test" falls silent under load.
    endpoints.latencyHost = latencyHost;
    return endpoints;
}

// What a test published, in order: the status records (their status/phase) and the latency events.
struct LatencyRecorder
{
    // Status records, samples and reports in one list, so their relative order can be checked.
    QStringList events;
    // Kept apart so that the report's fields can be compared.
    QList<LatencyReport> reports;

    // Each connection uses context as its receiver, so Qt drops it once the context object is
    // destroyed.
    explicit LatencyRecorder(NativeSpeedTestService &service, QObject *context)
    {
        // Only status and phase are kept; the numbers are checked by other tests.
        QObject::connect(&service, &NativeSpeedTestService::speedUpdates, context,
                         [this](const SpeedStatus &s) { events << s.status + QLatin1Char('/') + s.phase; });
        // A loaded sample is written with its value, so counting "sample 162" counts the samples
        // taken under load.
        QObject::connect(&service, &NativeSpeedTestService::loadedLatencySampled, context,
                         [this](double ms) { events << QStringLiteral("sample %1").arg(ms); });
        QObject::connect(&service, &NativeSpeedTestService::latencyMeasured, context,
                         [this](const LatencyReport &report) {
                             // The marker fixes where the report falls among the status records.
                             events << QStringLiteral("report");
                             // The report itself, for the checks on its windows and verdict.
                             reports << report;
                         });
    }
};

// Exposes the protected _onSpeedUpdate and inherits the constructors, so a test can feed a
// progress call directly, as if from the library.
class OpenService : public NativeSpeedTestService
{
public:
    using NativeSpeedTestService::_onSpeedUpdate;
    using NativeSpeedTestService::NativeSpeedTestService;
};

} // namespace
// Required for LatencyGradeGap to be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(LatencyGradeGap)

class TstNativeSpeedTestService : public QObject
{
    Q_OBJECT

private slots:
    // Keeps anything written through QStandardPaths out of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // What the service makes of the library's result text, whatever produced it.
    void parsesTheSweepResult_data()
    {
        // The raw result text, as the library would return it.
        QTest::addColumn<QString>("text");
        // The devices it should yield, in order.
        QTest::addColumn<QList<SubnetDevice>>("devices");
        // Short builder for the expected entries.
        const auto d = [](const char *ip, const char *mac) {
            return SubnetDevice{QString::fromUtf8(ip), QString::fromUtf8(mac)};
        };
        // An empty array and no text at all both give no devices.
        QTest::newRow("empty array") << QStringLiteral("[]") << QList<SubnetDevice>{};
        // Empty input yields an empty list; it is not treated as an error.
        QTest::newRow("nothing at all") << QString() << QList<SubnetDevice>{};
        // The single-entry form, with the exact spelling of the JSON.
        QTest::newRow("one") << QStringLiteral("[{\"ip\":\"192.168.1.1\",\"mac\":\"AA:BB:CC:00:00:01\"}]")
                             << QList<SubnetDevice>{d("192.168.1.1", "AA:BB:CC:00:00:01")};
        // The order is kept as given: .2 comes before .10, with no sorting by address or as text.
        QTest::newRow("in the library's order")
            << QStringLiteral("[{\"ip\":\"10.0.0.2\",\"mac\":\"02:00:00:00:00:02\"},{\"ip\":\"10.0.0.10\","
                              "\"mac\":\"02:00:00:00:00:0A\"}]")
            << QList<SubnetDevice>{d("10.0.0.2", "02:00:00:00:00:02"), d("10.0.0.10", "02:00:00:00:00:0A")};
        // An entry without a MAC is still a device.
        QTest::newRow("empty mac kept") << QStringLiteral("[{\"ip\":\"10.0.0.7\",\"mac\":\"\"}]")
                                        << QList<SubnetDevice>{d("10.0.0.7", "")};
        // An entry with an empty ip is dropped, and the entry after it is still read.
        QTest::newRow("empty ip skipped")
            << QStringLiteral(
                   "[{\"ip\":\"\",\"mac\":\"02:00:00:00:00:09\"},{\"ip\":\"10.0.0.9\",\"mac\":\"x\"}]")
            << QList<SubnetDevice>{d("10.0.0.9", "x")};
        // Only "ip" then "mac" is read; the same members the other way round give nothing.
        QTest::newRow("other member order is not an entry")
            << QStringLiteral("[{\"mac\":\"02:00:00:00:00:01\",\"ip\":\"10.0.0.1\"}]")
            << QList<SubnetDevice>{};
        // Only the compact form is recognised, so spaces after the colons make an entry
        // unreadable.
        QTest::newRow("spaces are not the library's form")
            << QStringLiteral("[{\"ip\": \"10.0.0.1\", \"mac\": \"m\"}]") << QList<SubnetDevice>{};
        // Text cut off mid-entry keeps the complete entries before the cut and drops the partial
        // one.
        QTest::newRow("cut text: whole entries only")
            << QStringLiteral("[{\"ip\":\"10.0.0.1\",\"mac\":\"a\"},{\"ip\":\"10.0.0.2\",\"ma")
            << QList<SubnetDevice>{d("10.0.0.1", "a")};
    }
    // Checks only the parser; no library is involved.
    void parsesTheSweepResult()
    {
        // The text to parse.
        QFETCH(QString, text);
        // The list it should give.
        QFETCH(QList<SubnetDevice>, devices);
        // Relies on SubnetDevice having operator== and a form QCOMPARE can print.
        QCOMPARE(parseSweepResult(text), devices);
    }

    void speedTestPublishesTheWholeSequence()
    {
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        // The spy catches every published record.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Waits for the run to finish.
        awaitTask(service.startTest());
        // Compares as text so that a failure names the record that differs.
        QCOMPARE(describe(records(spy)), describe(expectedSuccess(testPing)));
        // The service is idle again once the run has ended.
        QVERIFY(!service.isRunning());
    }

    // A second start while a run is in progress must leave that run untouched.
    void secondStartWhileRunningPublishesNothing()
    {
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        // Every record from both starts lands here.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Held without waiting, so the run is still in progress when the second start comes.
        auto first = service.startTest();
        // Snapshot taken before the second start, to prove it adds nothing.
        const qsizetype published = spy.count();
        // The second start while the first is still running.
        auto second = service.startTest();
        // It returns a task that is already finished, without waiting on the first run.
        QVERIFY(second.isReady());
        // No record was added by the second start.
        QCOMPARE(spy.count(), published);
        // The first run then finishes normally.
        awaitTask(std::move(first));
        // Its sequence is the full successful one, with no extra record.
        QCOMPARE(describe(records(spy)), describe(expectedSuccess(testPing)));
    }

    // Checks that a progress call arriving after the download's result is dropped and not
    // published.
    void progressDuringThePauseIsDropped()
    {
        // OpenService, so that _onSpeedUpdate can be called from the test.
        OpenService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        // Records everything published.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Proves the late call really ran, so the comparison below is not passing by accident.
        int lateCalls = 0;
        // Connected after the spy, so the spy has already stored the triggering record.
        connect(&service, &NativeSpeedTestService::speedUpdates, this, [&](const SpeedStatus &s) {
            // The record that ends the download carries the result (49), the last live one 50.
            if (s.phase == QLatin1String("download") && s.progress == SpeedStatus::completeProgress &&
                s.download == 49) {
                // Well inside the 500 ms pause that follows this record.
                QTimer::singleShot(100, this, [&] {
                    // Rate 999 and fraction 0.5 appear nowhere in the expected list, so publishing
                    // them would break the comparison below.
                    service._onSpeedUpdate(999, 0.5);
                    // Counts the late call once it is made.
                    ++lateCalls;
                });
            }
        });
        // The run includes the pause in which the late call fires.
        awaitTask(service.startTest());
        // The late call fired once, within the run.
        QCOMPARE(lateCalls, 1);
        // The sequence is unchanged, so the late call was dropped.
        QCOMPARE(describe(records(spy)), describe(expectedSuccess(testPing)));
    }

    // When most connections of a transfer failed, the test ends with an error in the person's language
    // and publishes no result; when at most half failed, the others still measured the link.
    void transferWithFailedConnections_data()
    {
        QTest::addColumn<QString>("server");
        // The number of expectedSuccess records that come before the error, or -1 when the run
        // succeeds.
        QTest::addColumn<int>("recordsBeforeTheEnd"); // of expectedSuccess; -1: the test succeeds
        // The expected message, in Spanish.
        QTest::addColumn<QString>("reason");
        // Nine of sixteen is more than half, so the run fails after the seven download records.
        QTest::newRow("download, 9 of 16 failed")
            << QStringLiteral("fails-download-9") << 7
            << QStringLiteral(
                   "El servidor de la prueba de velocidad cortó 9 de las 16 conexiones en medio de "
                   "la descarga (restablecidas, rechazadas o cerradas antes del final).");
        // Exactly half failing still counts as a measurement.
        QTest::newRow("download, 8 of 16 failed") << QStringLiteral("fails-download-8") << -1 << QString();
        // Failure in the upload: all 14 records before "done" come first.
        QTest::newRow("upload, 16 of 16 failed")
            << QStringLiteral("fails-upload-16") << 14
            << QStringLiteral("El servidor de la prueba de velocidad cortó 16 de las 16 conexiones en medio "
                              "de la subida (restablecidas, rechazadas o cerradas antes del final).");
        // Half of the upload connections failing still succeeds.
        QTest::newRow("upload, 8 of 16 failed") << QStringLiteral("fails-upload-8") << -1 << QString();
        // An HTTP error answer fails the run at the same point as dropped connections.
        QTest::newRow("download answered 503")
            << QStringLiteral("answers-503") << 7
            << QStringLiteral("El servidor de la prueba de velocidad respondió a la descarga con un error "
                              "(HTTP 503).");
    }
    // Runs each of the cases above.
    void transferWithFailedConnections()
    {
        // The host name that picks the case.
        QFETCH(QString, server);
        // The cut point, or -1 for success.
        QFETCH(int, recordsBeforeTheEnd);
        // The message the error record must carry.
        QFETCH(QString, reason);
        // The message is checked in Spanish, so the translation is what gets checked.
        I18n::catalogue().load(QStringLiteral("es"));
        // Only the host name changes.
        SpeedTestEndpoints endpoints = testEndpoints();
        endpoints.speedTestHost = server;
        NativeSpeedTestService service(endpoints, QStringLiteral(FAKE_NETPROBE));
        // The stand-in reads what to do from the server's name: no resolver is asked for it.
        service.setNameCheck([](QString, std::chrono::milliseconds) -> QCoro::Task<bool> { co_return true; });
        // Every status record.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Only a run that succeeds publishes a latency report.
        QSignalSpy reports(&service, &NativeSpeedTestService::latencyMeasured);
        // The service logs its error; QTest fails a test whose ignored message never appears, so
        // it is ignored only where an error is expected.
        if (recordsBeforeTheEnd >= 0)
            QTest::ignoreMessage(QtDebugMsg,
                                 qPrintable(QStringLiteral("Native Speed Test Error: ") + reason));
        // Runs the case to its end.
        awaitTask(service.startTest());
        // Restored before any check, since a failing QCOMPARE returns at once and would leave
        // Spanish loaded for later tests.
        I18n::catalogue().load(QStringLiteral("pt"));

        // What was published.
        const QList<SpeedStatus> actual = records(spy);
        // Idle again, whether it failed or succeeded.
        QVERIFY(!service.isRunning());
        // The success cases.
        if (recordsBeforeTheEnd < 0) {
            // The full sequence, as in the baseline.
            QCOMPARE(describe(actual), describe(expectedSuccess(testPing)));
            // A single report, as for any successful run.
            QCOMPARE(reports.count(), 1);
            // Nothing more to check in the success cases.
            return;
        }
        // The records up to the cut point, followed by one error record with every number zero.
        QList<SpeedStatus> expected = expectedSuccess(testPing).mid(0, recordsBeforeTheEnd);
        // The error record ends in phase "idle" with every number zero.
        expected << SpeedStatus(QStringLiteral("error"), QStringLiteral("idle"), 0, 0, 0, 0, reason);
        // Compared as text, as everywhere else.
        QCOMPARE(describe(actual), describe(expected));
        // A failed run publishes no report.
        QCOMPARE(reports.count(), 0);
    }

    // A library without the transfer exports must end the run with an error that names the missing
    // one.
    void missingExportEndsTheTestWithAnError()
    {
        // This one lacks the transfer exports.
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE_WITHOUT_UPLOAD));
        // Records what was published.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Matched as a prefix, since the log line may go on after the export's name.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Native Speed Test Error: Export not found: "
                                                               "perform_multithreaded_transfer_test")));
        // Runs to its end.
        awaitTask(service.startTest());

        // Only "starting" and "running" with the ping come before the error; here the ping equals
        // 1000 plus testPing.
        QList<SpeedStatus> expected = expectedSuccess(1000 + testPing).mid(0, 2);
        // What was published.
        const QList<SpeedStatus> actual = records(spy);
        // One record past the two.
        QCOMPARE(actual.size(), expected.size() + 1);
        // The first two match exactly.
        QCOMPARE(describe(actual.mid(0, expected.size())), describe(expected));
        // The error record.
        const SpeedStatus last = actual.last();
        // Its status is "error".
        QCOMPARE(last.status, QStringLiteral("error"));
        // Its phase is back to "idle".
        QCOMPARE(last.phase, QStringLiteral("idle"));
        // None of the four values is negative, so a sum of zero shows that each one is zero.
        QCOMPARE(last.progress + last.download + last.upload + last.ping, 0.0);
        // The error text names the missing export.
        QVERIFY(last.error && last.error->contains(QLatin1String("perform_multithreaded_transfer_test")));
        // The service is not left running after the error.
        QVERIFY(!service.isRunning());
    }

    // Once disposed, the service publishes nothing, neither from a run nor from a direct progress
    // call.
    void disposedServicePublishesNothing()
    {
        // OpenService, so that the direct call is possible.
        OpenService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        // Records anything that gets through.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Disposed before any run.
        service.dispose();
        // A start after disposal still returns a task that can be awaited.
        awaitTask(service.startTest());
        // A direct progress call after disposal.
        service._onSpeedUpdate(1, 0.5);
        // Neither one published a record.
        QCOMPARE(spy.count(), 0);
    }

    // Ten idle samples, then samples while each transfer runs; the report comes once, just before
    // "done", and every loaded sample is published while its transfer's records are.
    void latencyIsSampledIdleAndUnderLoad()
    {
        NativeSpeedTestService service(pacedEndpoints(QStringLiteral("198.18.0.1")),
                                       QStringLiteral(FAKE_NETPROBE_PACED));
        // Records events and reports in their order.
        LatencyRecorder recorder(service, this);
        // Waits for the run to end.
        awaitTask(service.startTest());

        // One report per run.
        QCOMPARE(recorder.reports.size(), 1);
        // The only report.
        const LatencyReport report = recorder.reports.first();
        // Ten idle samples, none failed, with median and p90 both at the idle value.
        QCOMPARE(report.idle, (LatencyWindowSummary{10, 0, pacedIdle, pacedIdle}));
        // Identical samples give a jitter of exactly zero.
        QCOMPARE(report.jitter, std::optional<double>(0.0));
        // Both windows are checked the same way.
        for (const LatencyWindowSummary &window : {report.download, report.upload}) {
            // Half a second at one sample per 200 ms, the first after 200 ms.
            QVERIFY2(window.samples >= 1 && window.samples <= 3, qPrintable(QString::number(window.samples)));
            // None failed.
            QCOMPARE(window.failed, 0);
            // Every loaded sample gives the loaded value.
            QCOMPARE(window.median, std::optional<double>(pacedLoaded));
        }
        // The verdict from the whole report.
        const LatencyVerdict verdict = report.verdict();
        // 162 ms against 12 ms idle gives grade C.
        QCOMPARE(verdict.grade, std::optional<LatencyGrade>(LatencyGrade::C));
        // The increase is loaded minus idle: 162 − 12 = 150 ms.
        QCOMPARE(verdict.increase, std::optional<double>(pacedLoaded - pacedIdle));

        // The events, in order.
        const QStringList &events = recorder.events;
        // The run ends with "done".
        QCOMPARE(events.last(), QStringLiteral("done/idle"));
        // The report comes just before "done".
        QCOMPARE(events[events.size() - 2], QStringLiteral("report"));
        // Splits the events into the download's part and the upload's part.
        const qsizetype uploadStart = events.indexOf(QStringLiteral("running/upload"));
        // QString::arg prints 162.0 as "162", the same way the recorder writes it.
        const QString sample = QStringLiteral("sample %1").arg(pacedLoaded);
        // No loaded sample comes before the download starts.
        QCOMPARE(events.mid(0, events.indexOf(QStringLiteral("running/download"))).count(sample), 0);
        // Download samples come before the upload starts.
        QCOMPARE(events.mid(0, uploadStart).count(sample), report.download.samples);
        // Every upload sample comes after the upload starts.
        QCOMPARE(events.mid(uploadStart).count(sample), report.upload.samples);
        // The status records are those of any test (seven of the download, six of the upload): latency
        // adds events, never records.
        QCOMPARE(events.count(QStringLiteral("running/download")), 7);
        // Six upload records: the opening one and five of progress.
        QCOMPARE(events.count(QStringLiteral("running/upload")), 6);
    }

    // A target that fails every sample, or only under load: the test still ends "done", the failures
    // are counted, and the report says which window leaves it without a grade.
    void failedSamplesLeaveNoGrade_data()
    {
        // The latency target, which picks the failure mode.
        QTest::addColumn<QString>("host");
        // The ping the "done" record should carry: 0 when the target never answers.
        QTest::addColumn<double>("ping");
        // The window the verdict names as the one leaving no grade.
        QTest::addColumn<LatencyGradeGap>("gap");
        // Idle fails, so the gap is Idle.
        QTest::newRow("never answers") << QStringLiteral("down.test") << 0.0 << LatencyGradeGap::Idle;
        // Idle succeeds, so the gap is the first loaded window, Download.
        QTest::newRow("silent while the link is full")
            << QStringLiteral("busy.test") << pacedIdle << LatencyGradeGap::Download;
    }

    // Runs both cases.
    void failedSamplesLeaveNoGrade()
    {
        // The target.
        QFETCH(QString, host);
        // The expected ping.
        QFETCH(double, ping);
        // The expected gap.
        QFETCH(LatencyGradeGap, gap);
        NativeSpeedTestService service(pacedEndpoints(host), QStringLiteral(FAKE_NETPROBE_PACED));
        // Status records.
        QSignalSpy spy(&service, &NativeSpeedTestService::speedUpdates);
        // Event order and reports.
        LatencyRecorder recorder(service, this);
        // Runs to its end.
        awaitTask(service.startTest());

        // The last record.
        const SpeedStatus done = records(spy).last();
        // A failing latency target does not fail the run.
        QCOMPARE(done.status, QStringLiteral("done"));
        // With no idle answer the ping stays 0.
        QCOMPARE(done.ping, ping);
        // A report is still published.
        QCOMPARE(recorder.reports.size(), 1);
        // The only report.
        const LatencyReport report = recorder.reports.first();
        // All ten idle samples are counted, failed or not.
        QCOMPARE(report.idle.samples, 10);
        // Zero failed when idle answers, all ten when it never does.
        QCOMPARE(report.idle.failed, ping > 0 ? 0 : 10);
        // Every download sample failed.
        QCOMPARE(report.download.failed, report.download.samples);
        // At least one was taken, so the failures were counted and not skipped.
        QVERIFY(report.download.samples > 0);
        // With no successes there is no median.
        QCOMPARE(report.download.median, std::optional<double>());
        // So there is no grade.
        QCOMPARE(report.verdict().grade, std::optional<LatencyGrade>());
        // The verdict names the window that left no grade.
        QCOMPARE(report.verdict().gap, gap);
    }

    // The idle samples are about 100 ms apart: the nine after the ping take at least 0.9 s.
    void idleSamplesAreSpaced()
    {
        NativeSpeedTestService service(pacedEndpoints(QStringLiteral("198.18.0.1")),
                                       QStringLiteral(FAKE_NETPROBE_PACED));
        // Started when "starting" is published.
        QElapsedTimer sinceStart;
        // The time of the first "running" record, or -1 until it arrives.
        qint64 runningAt = -1;
        // Times the stretch from the start to the first "running" record.
        connect(&service, &NativeSpeedTestService::speedUpdates, this, [&](const SpeedStatus &s) {
            // The timer starts here.
            if (s.status == QLatin1String("starting"))
                sinceStart.start();
            // Only the first "running" record sets the time.
            if (s.status == QLatin1String("running") && runningAt < 0)
                runningAt = sinceStart.elapsed();
        });
        // Runs to its end.
        awaitTask(service.startTest());
        // A lower bound only: a busy machine can only stretch the spacing.
        QVERIFY2(runningAt >= 850, qPrintable(QString::number(runningAt)));
    }

    void scanSubnetReportsProgressAndDevices_data()
    {
        // The /24 prefix to scan.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QList<SubnetDevice>>("devices");
        // An entry with an empty ip is not a device; an empty mac is kept.
        QTest::newRow("answers") << QStringLiteral("198.18.0")
                                 << QList<SubnetDevice>{
                                        {QStringLiteral("198.18.0.1"), QStringLiteral("02:18:00:00:00:01")},
                                        {QStringLiteral("198.18.0.7"), QString()},
                                        {QStringLiteral("198.18.0.20"), QStringLiteral("02:18:00:00:00:14")}};
        // An address range with no answers yields no devices.
        QTest::newRow("nothing") << QStringLiteral("10.99.0") << QList<SubnetDevice>{};
    }

    // Runs both bases.
    void scanSubnetReportsProgressAndDevices()
    {
        // The base.
        QFETCH(QString, base);
        // The devices expected.
        QFETCH(QList<SubnetDevice>, devices);
        NativeSpeedTestService service(testEndpoints(), QStringLiteral(FAKE_NETPROBE));
        // Every fraction the callback receives.
        QList<double> progress;
        // The callback receives each fraction as it is reported.
        const QList<SubnetDevice> found =
            awaitTask(service.scanSubnet(base, [&](double fraction) { progress << fraction; }));
        // The same four steps in both cases, with or without devices, ending at 1.0; no 0 is
        // reported here.
        QCOMPARE(progress, (QList<double>{65 / 255.0, 129 / 255.0, 193 / 255.0, 1.0}));
        // The devices come back in the order and form shown in the data rows.
        QCOMPARE(found, devices);
    }
};

// Runs without a GUI: a QCoreApplication event loop is enough for the tasks and timers.
QTEST_GUILESS_MAIN(TstNativeSpeedTestService)
#include "tst_native_speed_test_service.moc"
