// The real native library on a test LAN of our own (scripts/testlan), watched by the monitor: a host
// that joins between two scans, one that leaves, a gateway that answers with another hardware
// address and an address that two devices answer for. Everything runs inside the LAN's namespace;
// needs root.
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "monitor_test_support.h"
#include "test_lan.h"

#include <QtTest>

namespace {

// The library this build made, named explicitly; it only ever runs inside a test LAN here.
const QString netprobeLibrary = QStringLiteral(NETPROBE_LIBRARY);

std::unique_ptr<MonitorRig> rigOn(const TestLan &lan)
{
    return std::make_unique<MonitorRig>(
        std::make_unique<NativeSpeedTestService>(SpeedTestEndpoints{}, netprobeLibrary), lan.pcAddress(),
        TestLan::hostAddress(1));
}

KnownDevice deviceOf(MonitorRig &rig, const QString &mac)
{
    for (const KnownDevice &device : awaitTask(rig.watch().devices())) {
        if (device.mac == mac)
            return device;
    }
    return {};
}

} // namespace

class TstMonitoringLan : public QObject
{
    Q_OBJECT

    // The alerts' texts name what was seen: read in English.
    TranslationCatalogue m_catalogue;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_catalogue.load(QStringLiteral("en"));
        I18n::useCatalogue(&m_catalogue);
    }
    void cleanupTestCase() { I18n::useCatalogue(nullptr); }

    void init()
    {
        TESTLAN_REQUIRE();
        QVERIFY2(QFileInfo::exists(netprobeLibrary), "the netprobe library is not built");
    }

    void hostsThatComeAndGo()
    {
        TestLan lan;
        TestLan::Options options;
        options.hosts = {1, 20};
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());
        auto rig = rigOn(lan);

        // The first scan learns the LAN: the PC, the gateway and host 20, no alert.
        QCOMPARE(rig->scan(), QList<Alert>{});
        QCOMPARE(rig->watch().newDeviceCount(), 3);

        QVERIFY2(lan.addHost(21), qPrintable(lan.error()));
        const QList<Alert> joined = rig->scan();
        QCOMPARE(kinds(joined), QList<AlertKind>{AlertKind::NewDevices});
        QCOMPARE(joined.first().body,
                 QStringLiteral("%1 (%2)").arg(TestLan::hostAddress(21), TestLan::macOf(21)));
        QVERIFY(rig->watch().isNew(TestLan::macOf(21)));
        QCOMPARE(rig->watch().newDeviceCount(), 1);

        QCOMPARE(rig->scan(), QList<Alert>{});
        QVERIFY(!rig->watch().isNew(TestLan::macOf(21)));

        // Host 20 leaves: its session closes at the scan that missed it.
        QVERIFY2(lan.removeHost(20), qPrintable(lan.error()));
        QCOMPARE(rig->scan(), QList<Alert>{});
        QCOMPARE(rig->watch().lastChanges().left, QStringList{TestLan::macOf(20)});
        const KnownDevice gone = deviceOf(*rig, TestLan::macOf(20));
        QVERIFY(!gone.online);
        QCOMPARE(gone.scansSeen, std::optional<int>(3));
        const QueryResult sessions = awaitTask(rig->stores.db->execute(
            QStringLiteral(
                "SELECT disconnected_at, session_duration_sec FROM device_sessions WHERE device_id = ?"),
            {gone.rowIds.first()}));
        QCOMPARE(sessions.rows.size(), 1);
        QVERIFY(!sessions.rows.first().value(QStringLiteral("disconnected_at")).isNull());
        QVERIFY(deviceOf(*rig, TestLan::macOf(21)).online);

        // Another device on the gateway's address.
        const QString impostor = QStringLiteral("02:18:00:00:02:01");
        QVERIFY2(lan.setHostMac(1, impostor), qPrintable(lan.error()));
        const QList<Alert> changed = rig->scan();
        QCOMPARE(kinds(changed), (QList<AlertKind>{AlertKind::NewDevices, AlertKind::GatewayChanged}));
        QVERIFY2(changed.last().body.contains(impostor) && changed.last().body.contains(TestLan::macOf(1)),
                 qPrintable(changed.last().body));
        QVERIFY(rig->watch().gatewayChangeOf(TestLan::hostAddress(1)));
    }

    void oneAddressTwoDevices()
    {
        TestLan lan;
        TestLan::Options options;
        options.hosts = {1, 20};
        options.duplicateHosts = {20};
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());
        auto rig = rigOn(lan);

        const QList<Alert> alerts = rig->scan();
        QCOMPARE(kinds(alerts), QList<AlertKind>{AlertKind::DuplicateAddress});
        QStringList macs = rig->watch().duplicateMacsOf(TestLan::hostAddress(20));
        macs.sort();
        QCOMPARE(macs, (QStringList{TestLan::macOf(20), TestLan::duplicateMacOf(20)}));
        QVERIFY(alerts.first().body.contains(TestLan::duplicateMacOf(20)));
        // Both listed on the dashboard, the address once in the scan's record.
        int cards = 0;
        for (const DeviceModel &device : rig->home->devices())
            cards += device.ip == TestLan::hostAddress(20) ? 1 : 0;
        QCOMPARE(cards, 2);
        QCOMPARE(awaitTask(rig->stores.scans->getAll()).first().ips.count(TestLan::hostAddress(20)), 1);
    }

    // Speed tests against the LAN's server over a link shaped below the thresholds: the third slow
    // test in a row alerts, once; with the shaping taken off, the next test alerts the recovery, once.
    // Transfers are cut short (the monitor only compares each result with the thresholds).
    void slowLinkAlertsOnceAndItsRecoveryOnce()
    {
        TestLan lan;
        TestLan::Options options;
        options.hosts = {1};
        options.httpHost = 30;
        options.rate = QStringLiteral("4mbit");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        const QString server = TestLan::hostAddress(30);
        auto service = std::make_unique<NativeSpeedTestService>(
            SpeedTestEndpoints{server, 80, server, 80, QStringLiteral("/1GB.zip"),
                               QStringLiteral("/upload.php"), 4},
            netprobeLibrary);
        SpeedTestTiming timing;
        timing.idleSamples = 3;
        timing.transferWindow = std::chrono::milliseconds(1500);
        service->setTiming(timing);
        MonitorRig rig(std::move(service), lan.pcAddress(), TestLan::hostAddress(1));
        rig.change([](MonitorSettings &s) {
            s.alertSlowSpeed = true;
            s.slowDownloadMbps = 20;
            s.slowUploadMbps = 20;
            s.slowTestsInARow = 3;
        });

        QList<QList<AlertKind>> perTest;
        QList<double> downloads;
        const auto test = [&] {
            rig.notifier->shown.clear();
            QSignalSpy results(&rig.home->nativeSpeedTestService(), &NativeSpeedTestService::speedUpdates);
            awaitTask(rig.home->startSpeedTest(), 60000);
            perTest << kinds(rig.notifier->shown);
            downloads << (results.isEmpty() ? -1 : results.last().first().value<SpeedStatus>().download);
        };
        for (int i = 0; i < 3; ++i)
            test();
        QVERIFY2(lan.setRate(QStringLiteral("off")), qPrintable(lan.error()));
        test();
        QVERIFY2(
            downloads.first() > 0 && downloads.first() < 20 && downloads.last() > 20,
            qPrintable(QStringLiteral("downloads (Mbps): %1")
                           .arg(QStringList({QString::number(downloads[0]), QString::number(downloads[1]),
                                             QString::number(downloads[2]), QString::number(downloads[3])})
                                    .join(QStringLiteral(", ")))));
        QCOMPARE(perTest,
                 (QList<QList<AlertKind>>{{}, {}, {AlertKind::SlowSpeed}, {AlertKind::SpeedRecovered}}));
    }
};

QTEST_GUILESS_MAIN(TstMonitoringLan)
#include "tst_monitoring_lan.moc"
