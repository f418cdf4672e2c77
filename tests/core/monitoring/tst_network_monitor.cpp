// The monitor over a home controller whose sweep answers from a table and whose speed test
// publishes chosen results: which alerts each scan and each speed test gives, in what words, and
// the schedule starting the checks on a test clock. Nothing touches a network.
#include "await_task.h"
#include "controllers/scan_failure.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/network_monitor.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/presence_store.h"
#include "core/security/encryption_helper.h"
#include "core/settings/preferences_service.h"
#include "measurement_test_support.h"
#include "memory_secure_storage.h"
#include "monitor_test_support.h"

#include <QSettings>
#include <QtConcurrent>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString gateway = QStringLiteral("192.168.1.1");

SubnetDevice host(int n, const QString &mac)
{
    return {QStringLiteral("192.168.1.%1").arg(n), mac};
}
QString mac(int n)
{
    return QStringLiteral("02:18:00:00:00:%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

// Answers sweeps from a table; each speed test publishes the next (download, upload) pair.
class ScriptedService : public RecordingScanService
{
public:
    using RecordingScanService::RecordingScanService;
    QList<std::pair<double, double>> results;

    QCoro::Task<> startTest() override
    {
        const auto [download, upload] = results.takeFirst();
        emit speedUpdates(SpeedStatus(QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0));
        emit speedUpdates(
            SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1, download, upload, 5));
        co_return;
    }
};

ScriptedService *service(MonitorRig &rig)
{
    return static_cast<ScriptedService *>(&rig.home->nativeSpeedTestService());
}

std::unique_ptr<ScriptedService> scriptedService()
{
    return std::make_unique<ScriptedService>(unreachableEndpoints(),
                                             QStringLiteral("/nonexistent/lanorix-test/libnetprobe.so"));
}

// A sweep that answers `answer`; the alerts it gave.
QList<Alert> scan(MonitorRig &rig, const QList<SubnetDevice> &answer)
{
    service(rig)->answer = answer;
    return rig.scan();
}

// A scan that ends in a failure: its kind; the alerts it gave.
std::pair<std::optional<ScanFailure::Kind>, QList<Alert>> failedScan(MonitorRig &rig,
                                                                     const QList<SubnetDevice> &answer)
{
    service(rig)->answer = answer;
    rig.notifier->shown.clear();
    std::optional<ScanFailure::Kind> kind;
    try {
        awaitTask(rig.home->startDeviceScan(), 20000);
    } catch (const ScanFailure &failure) {
        kind = failure.kind();
    }
    return {kind, rig.notifier->shown};
}

} // namespace

class TestNetworkMonitor : public QObject
{
    Q_OBJECT

private:
    TranslationCatalogue m_catalogue;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_catalogue.load(QStringLiteral("en"));
        I18n::useCatalogue(&m_catalogue);
    }
    void cleanupTestCase() { I18n::useCatalogue(nullptr); }

    // The first scan learns the network without alerting; a host added later is new once and
    // alerts once, by its address and hardware address; a known one is never new again.
    void aNewHostAlertsOnce()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        QVERIFY(scan(rig, {host(1, mac(1)), host(20, mac(20))}).isEmpty());
        QVERIFY(rig.watch().isNew(mac(20)));
        QCOMPARE(rig.watch().newDeviceCount(), 2);

        const QList<Alert> added = scan(rig, {host(1, mac(1)), host(20, mac(20)), host(21, mac(21))});
        QCOMPARE(kinds(added), QList<AlertKind>{AlertKind::NewDevices});
        QCOMPARE(added.first().title, QStringLiteral("A new device joined your network"));
        QCOMPARE(added.first().body, QStringLiteral("192.168.1.21 (%1)").arg(mac(21)));
        QVERIFY(rig.watch().isNew(mac(21)));
        QVERIFY(!rig.watch().isNew(mac(20)));
        QCOMPARE(rig.watch().newDeviceCount(), 1);

        QVERIFY(scan(rig, {host(1, mac(1)), host(20, mac(20)), host(21, mac(21))}).isEmpty());
        QVERIFY(!rig.watch().isNew(mac(21)));
    }

    // A sweep that got no answer is no scan to compare: it marks nothing and alerts nothing.
    void aSweepWithoutAnswerAlertsNothing()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        scan(rig, {host(1, mac(1)), host(20, mac(20))});
        auto [kind, alerts] = failedScan(rig, {});
        QCOMPARE(kind, std::optional(ScanFailure::Kind::NothingFound));
        QVERIFY(alerts.isEmpty());
    }

    // A scan whose devices cannot all be stored stores none of them: it marks and alerts nothing,
    // though it saw a new device and another gateway, and the next scan still finds them new and
    // says so, once. A scan whose devices are stored but whose own record is not still tells what
    // it found: its new devices count as known from then on and would otherwise never be told.
    void aFailedStore_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("toldAtOnce");
        // The write of the new device's name and maker fails (whether it is the device's first write or
        // one after it), after the other devices' were written.
        QTest::newRow("a device")
            << QStringList{QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON devices WHEN NEW.ip_address "
                                          "= '192.168.1.21' "
                                          "AND NEW.hostname IS NOT NULL BEGIN SELECT RAISE(ABORT, 'database "
                                          "or disk is full'); END"),
                           QStringLiteral(
                               "CREATE TRIGGER full_update BEFORE UPDATE ON devices WHEN NEW.ip_address = "
                               "'192.168.1.21' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")}
            << false;
        QTest::newRow("the scan's record")
            << QStringList{QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON scan_history "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")}
            << true;
    }
    void aFailedStore()
    {
        QFETCH(QStringList, failing);
        QFETCH(bool, toldAtOnce);
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        scan(rig, {host(1, mac(1)), host(20, mac(20))});
        const auto scansSeen = [&rig] {
            return awaitTask(
                       rig.stores.db->execute(QStringLiteral("SELECT scans_seen FROM devices ORDER BY id")))
                .rows;
        };
        const auto before = scansSeen();
        const QList<AlertKind> told{AlertKind::NewDevices, AlertKind::GatewayChanged};
        const QList<SubnetDevice> sweep{host(1, mac(0x99)), host(20, mac(20)), host(21, mac(21))};

        for (const QString &trigger : failing)
            awaitTask(rig.stores.db->execute(trigger));
        auto [kind, alerts] = failedScan(rig, sweep);
        QCOMPARE(kind, std::optional(ScanFailure::Kind::NotStored));
        QCOMPARE(rig.home->devices().size(), 3);
        QCOMPARE(kinds(alerts), toldAtOnce ? told : QList<AlertKind>{});
        QCOMPARE(rig.watch().isNew(mac(21)), toldAtOnce);
        QCOMPARE(bool(rig.watch().gatewayChangeOf(gateway)), toldAtOnce);
        if (!toldAtOnce)
            QCOMPARE(scansSeen(), before); // not even the devices written before the failing one

        for (const char *trigger : {"full", "full_update"})
            awaitTask(
                rig.stores.db->execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger)));
        const QList<Alert> next = scan(rig, sweep);
        QCOMPARE(kinds(next), toldAtOnce ? QList<AlertKind>{} : told);
        if (!toldAtOnce) {
            QCOMPARE(next.first().body,
                     QStringLiteral("Roteador (192.168.1.1), 192.168.1.21 (%1)").arg(mac(21)));
            QVERIFY(rig.watch().isNew(mac(21)));
        }
        QVERIFY(scan(rig, sweep).isEmpty());
    }

    // Up to three devices are named, the rest counted; one that has a name goes by it.
    void manyNewDevicesInOneAlert()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        scan(rig, {host(1, mac(1))});
        const QList<Alert> alerts =
            scan(rig, {host(1, mac(1)), host(30, mac(0x30)), host(31, mac(0x31)), host(32, mac(0x32)),
                       host(33, mac(0x33)), host(34, mac(0x34))});
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().title, QStringLiteral("5 new devices joined your network"));
        QCOMPARE(alerts.first().body,
                 QStringLiteral("192.168.1.30 (02:18:00:00:00:30), 192.168.1.31 (02:18:00:00:00:31), "
                                "192.168.1.32 (02:18:00:00:00:32) and 2 more"));
    }

    // Another hardware address answering for the gateway: said with both addresses, and the new
    // one, named as the gateway, is new.
    void theGatewayAnsweringWithAnotherAddress()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        scan(rig, {host(1, mac(1)), host(20, mac(20))});
        const QList<Alert> alerts = scan(rig, {host(1, mac(0x99)), host(20, mac(20))});
        QCOMPARE(kinds(alerts), (QList<AlertKind>{AlertKind::NewDevices, AlertKind::GatewayChanged}));
        QCOMPARE(alerts.first().body, QStringLiteral("Roteador (192.168.1.1)"));
        QCOMPARE(
            alerts.last().body,
            QStringLiteral("The router at 192.168.1.1 answered with 02:18:00:00:00:99; before, it answered "
                           "with 02:18:00:00:00:01."));
        QVERIFY(rig.watch().gatewayChangeOf(gateway));
        QVERIFY(!rig.watch().gatewayChangeOf(QStringLiteral("192.168.1.20")));
        QVERIFY(scan(rig, {host(1, mac(0x99)), host(20, mac(20))}).isEmpty());
    }

    void oneAddressWithTwoHardwareAddresses()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        scan(rig, {host(1, mac(1)), host(20, mac(20))});
        const QList<Alert> alerts = scan(rig, {host(1, mac(1)), host(20, mac(20)), host(20, mac(0x77))});
        QCOMPARE(kinds(alerts), (QList<AlertKind>{AlertKind::NewDevices, AlertKind::DuplicateAddress}));
        QCOMPARE(
            alerts.last().body,
            QStringLiteral("192.168.1.20 answered with %1, %2 in the same scan.").arg(mac(20), mac(0x77)));
        QCOMPARE(rig.watch().duplicateMacsOf(QStringLiteral("192.168.1.20")),
                 (QStringList{mac(20), mac(0x77)}));
        // Listed twice on the dashboard, once in the scan's record.
        QCOMPARE(rig.home->devices().size(), 3);
        QCOMPARE(rig.home->scanHistory().last().ips, QStringLiteral("192.168.1.1,192.168.1.20"));
    }

    void everyKindCanBeSwitchedOff()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        rig.change([](MonitorSettings &s) {
            s.alertNewDevice = false;
            s.alertGatewayChanged = false;
            s.alertDuplicateAddress = false;
        });
        scan(rig, {host(1, mac(1))});
        QVERIFY(scan(rig, {host(1, mac(2)), host(1, mac(3)), host(5, mac(5))}).isEmpty());
        // The marks stay: only the alerts are off.
        QVERIFY(rig.watch().isNew(mac(5)));
        QVERIFY(rig.watch().gatewayChangeOf(gateway));
    }

    // Marked as known: no "new" mark from then on.
    void markedKnownIsNoLongerNew()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        scan(rig, {host(1, mac(1))});
        scan(rig, {host(1, mac(1)), host(20, mac(20))});
        QVERIFY(rig.watch().isNew(mac(20)));
        QList<KnownDevice> devices = awaitTask(rig.watch().devices());
        const auto device = std::find_if(devices.cbegin(), devices.cend(),
                                         [](const KnownDevice &d) { return d.mac == mac(20); });
        QVERIFY(device != devices.cend());
        awaitTask(rig.watch().setMarkedKnown(*device, true));
        QVERIFY(!rig.watch().isNew(mac(20)));
        QCOMPARE(rig.watch().newDeviceCount(), 0);
    }

    // Three slow tests in a row: one alert; more slow ones: nothing; the first good one: one more.
    void slowSpeedAlertsOnceAndOnceMoreOnRecovery()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        rig.change([](MonitorSettings &s) {
            s.alertSlowSpeed = true;
            s.slowDownloadMbps = 10;
            s.slowUploadMbps = 0;
        });
        service(rig)->results = {{50, 1}, {5, 40}, {6, 40}, {7, 40}, {4, 40}, {30, 40}, {31, 40}};
        QList<QList<AlertKind>> perTest;
        for (int i = 0; i < 7; ++i) {
            rig.notifier->shown.clear();
            awaitTask(rig.home->startSpeedTest());
            perTest << kinds(rig.notifier->shown);
        }
        QCOMPARE(perTest, (QList<QList<AlertKind>>{
                              {}, {}, {}, {AlertKind::SlowSpeed}, {}, {AlertKind::SpeedRecovered}, {}}));
    }

    void alertTexts_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("slow") << int(SlowSpeedRule::Event::Slow)
                              << QStringLiteral("Your internet connection is slow")
                              << QStringLiteral(
                                     "The last 4 speed tests were below your limit; the last one measured "
                                     "3.50 Mbps down and 0.75 Mbps up.");
        QTest::newRow("recovered") << int(SlowSpeedRule::Event::Recovered)
                                   << QStringLiteral("Your internet speed is back")
                                   << QStringLiteral(
                                          "The last speed test measured 3.50 Mbps down and 0.75 Mbps up.");
    }
    void alertTexts()
    {
        QFETCH(int, event);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QLocale::setDefault(QLocale(QStringLiteral("en")));
        MonitorSettings settings;
        settings.alertSlowSpeed = true;
        settings.slowTestsInARow = 4;
        const std::optional<Alert> alert = speedAlert(SlowSpeedRule::Event(event), settings, 3.5, 0.75);
        QVERIFY(alert);
        QCOMPARE(alert->title, title);
        QCOMPARE(alert->body, body);
        settings.alertSlowSpeed = false;
        QVERIFY(!speedAlert(SlowSpeedRule::Event(event), settings, 3.5, 0.75));
    }

    // The schedule starts real checks on the controller: a scan every 5 minutes, a speed test every
    // hour; switched off, nothing more.
    void scheduledChecksRunOnTheController()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        service(rig)->answer = {host(1, mac(1))};
        service(rig)->results = {{50, 50}, {50, 50}};
        QTRY_COMPARE(rig.connectivity->isOnline(), std::optional<bool>(true));
        rig.change([](MonitorSettings &s) {
            s.scanEveryMinutes = 5;
            s.speedTestEveryHours = 1;
        });
        for (int scans = 1; scans <= 12; ++scans) {
            rig.clock->advance(5min);
            QTRY_COMPARE(service(rig)->bases.size(), scans);
            QTRY_VERIFY(!rig.monitor->isBusy());
        }
        // Due with the twelfth scan, the speed test ran once that scan had ended.
        QVERIFY(rig.home->speedStatus());
        // Shown as done once its result is stored.
        QTRY_COMPARE(rig.home->speedStatus()->status, QStringLiteral("done"));
        QCOMPARE(service(rig)->results.size(), 1);
        rig.change([](MonitorSettings &s) {
            s.scanEveryMinutes = 0;
            s.speedTestEveryHours = 0;
        });
        rig.clock->advance(24h);
        QCOMPARE(service(rig)->bases.size(), 12);
        QCOMPARE(service(rig)->results.size(), 1);
    }

    void settingsAreStoredAndReadBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("scanMinutes");
        QTest::addColumn<int>("testHours");
        QTest::addColumn<double>("download");
        QTest::addColumn<int>("inARow");
        QTest::newRow("nothing stored") << QString() << 0 << 0 << 10.0 << 3;
        QTest::newRow("chosen") << QStringLiteral("{\"scanEveryMinutes\":15,\"speedTestEveryHours\":6,"
                                                  "\"slowDownloadMbps\":25.5,\"slowTestsInARow\":5}")
                                << 15 << 6 << 25.5 << 5;
        QTest::newRow("out of range reads as the defaults")
            << QStringLiteral("{\"scanEveryMinutes\":7,\"speedTestEveryHours\":-1,\"slowDownloadMbps\":-3,"
                              "\"slowTestsInARow\":0}")
            << 0 << 0 << 10.0 << 3;
        QTest::newRow("not JSON") << QStringLiteral("scan=5") << 0 << 0 << 10.0 << 3;
    }
    void settingsAreStoredAndReadBack()
    {
        QFETCH(QString, stored);
        QFETCH(int, scanMinutes);
        QFETCH(int, testHours);
        QFETCH(double, download);
        QFETCH(int, inARow);
        const MonitorSettings read = MonitorSettings::fromText(stored);
        QCOMPARE(read.scanEveryMinutes, scanMinutes);
        QCOMPARE(read.speedTestEveryHours, testHours);
        QCOMPARE(read.slowDownloadMbps, download);
        QCOMPARE(read.slowTestsInARow, inARow);
        QCOMPARE(MonitorSettings::fromText(read.toText()), read);
    }

    void settingsSurviveARestart()
    {
        QTemporaryDir dir;
        auto helper = std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>());
        const auto preferences = [&] {
            return std::make_shared<PreferencesService>(
                std::make_unique<QSettings>(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat),
                helper);
        };
        MonitorSettings chosen;
        chosen.scanEveryMinutes = 30;
        chosen.alertNewDevice = false;
        {
            MonitorSettingsController settings(preferences());
            awaitTask(settings.load());
            awaitTask(settings.update(chosen));
        }
        MonitorSettingsController again(preferences());
        awaitTask(again.load());
        QCOMPARE(again.settings(), chosen);
        // Stored encrypted, never in the clear.
        QSettings raw(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
        QVERIFY(
            !raw.value(MonitorSettingsController::preferenceKey).toString().contains(QStringLiteral("scan")));
        awaitTask(again.reset());
        QCOMPARE(again.settings(), MonitorSettings{});
    }

    void aClickOpensTheScreenThatExplains()
    {
        MonitorRig rig(scriptedService(), QStringLiteral("192.168.1.10"), gateway);
        QSignalSpy activated(&rig.monitor->notifier(), &Notifier::activated);
        rig.notifier->click(Alert{AlertKind::DuplicateAddress, {}, {}});
        rig.notifier->click(Alert{AlertKind::SlowSpeed, {}, {}});
        QCOMPARE(activated.size(), 2);
        QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("devices"));
        QCOMPARE(activated.at(1).at(0).toString(), QStringLiteral("history"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkMonitor)
#include "tst_network_monitor.moc"
