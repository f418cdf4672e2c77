// The real native library on a test LAN of our own (scripts/testlan): one full speed test against
// nginx and full device scans, all through the home controller. Everything runs inside the LAN's
// namespace; needs root.
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "measurement_test_basics.h"
#include "measurement_test_support.h"
#include "services/update_service.h"
#include "small_disk.h"
#include "test_lan.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The library this build made, named explicitly; it only ever runs inside a test LAN here.
const QString netprobeLibrary = QStringLiteral(NETPROBE_LIBRARY);

} // namespace

class TstMeasurementLan : public QObject
{
    Q_OBJECT

    // A home controller whose speed tests run against host 30 of the test LAN, at this port.
    // The server may be named by a host name instead of its address.
    HomeController speedTestController(int port, int connections, const SpeedTestTiming &timing = {},
                                       const QString &serverName = {})
    {
        const QString server = TestLan::hostAddress(30);
        auto service = std::make_unique<NativeSpeedTestService>(
            [&] {
                SpeedTestEndpoints endpoints = testLanEndpoints(server, port, connections);
                if (!serverName.isEmpty())
                    endpoints.speedTestHost = serverName;
                return endpoints;
            }(),
            netprobeLibrary);
        service->setTiming(timing);
        return m_stores->controller(
            std::make_unique<TableWifiInfo>(), [] { return QList<InterfaceAddress>{}; }, std::move(service));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        TESTLAN_REQUIRE();
        QVERIFY2(QFileInfo::exists(netprobeLibrary), "the netprobe library is not built");
        m_stores = std::make_unique<TestStores>();
    }

    void cleanup() { m_stores.reset(); }

    void speedTestAgainstTheLanServer()
    {
        TestLan lan;
        TestLan::Options options;
        options.httpHost = 30;
        options.rate = QStringLiteral("200mbit");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        HomeController controller = speedTestController(80, 16);
        QSignalSpy spy(&controller.nativeSpeedTestService(), &NativeSpeedTestService::speedUpdates);

        awaitTask(controller.startSpeedTest(), 120000);

        const QList<SpeedStatus> r = records(spy);
        QVERIFY2(r.size() > 20, qPrintable(QString::number(r.size())));
        for (const SpeedStatus &s : r) {
            QVERIFY2(s.progress >= 0 && s.progress <= 1, qPrintable(QString::number(s.progress)));
            QVERIFY(!s.error);
        }
        QCOMPARE(r.first(), SpeedStatus(QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0));
        const double ping = r[1].ping;
        QVERIFY(ping > 0);
        QCOMPARE(r[1], SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 0, 0, 0, ping));

        qsizetype uploadStart = -1;
        for (qsizetype i = 0; i < r.size() && uploadStart < 0; ++i) {
            if (r[i].phase == QLatin1String("upload"))
                uploadStart = i;
        }
        QVERIFY(uploadStart > 3);
        const SpeedStatus downloadDone = r[uploadStart - 1];
        const double download = downloadDone.download;
        QCOMPARE(downloadDone,
                 SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 1.0, download, 0, ping));
        QVERIFY(download > 1);
        for (qsizetype i = 2; i < uploadStart - 1; ++i) {
            QCOMPARE(r[i].status, QStringLiteral("running"));
            QCOMPARE(r[i].phase, QStringLiteral("download"));
            QCOMPARE(r[i].upload, 0.0);
            QCOMPARE(r[i].ping, ping);
        }
        // A progress call about every 100 ms of the 15 s window.
        QVERIFY2(uploadStart - 3 >= 50, qPrintable(QString::number(uploadStart - 3)));

        QCOMPARE(r[uploadStart],
                 SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), 0, download, 0, ping));
        const SpeedStatus done = r.last();
        QCOMPARE(done.status, QStringLiteral("done"));
        QCOMPARE(done.phase, QStringLiteral("idle"));
        QCOMPARE(done.progress, SpeedStatus::completeProgress);
        QCOMPARE(done.download, download);
        QCOMPARE(done.ping, ping);
        QVERIFY(done.upload > 1);
        for (qsizetype i = uploadStart + 1; i < r.size() - 1; ++i) {
            QCOMPARE(r[i].status, QStringLiteral("running"));
            QCOMPARE(r[i].phase, QStringLiteral("upload"));
            QCOMPARE(r[i].download, download);
        }
        QVERIFY2(r.size() - uploadStart - 2 >= 50, qPrintable(QString::number(r.size() - uploadStart - 2)));

        // Stored once, as published, and reloaded into the dashboard's history.
        QTRY_COMPARE_WITH_TIMEOUT(controller.speedHistory().size(), 1, 10000);
        const NetworkStat stored = controller.speedHistory().last();
        QCOMPARE(stored.downloadSpeed, download);
        QCOMPARE(stored.uploadSpeed, done.upload);
        QCOMPARE(stored.ping, ping);
        QCOMPARE(stored.availabilityPercent, 100.0);
        QCOMPARE(stored.totalTrafficMb, 0.0);
        QCOMPARE(awaitTask(m_stores->stats->latestStats()).size(), 1);
        QCOMPARE(controller.speedStatus(), std::optional<SpeedStatus>(done));

        QFile log(lan.accessLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray requests = log.readAll();
        QVERIFY(requests.contains("GET /1GB.zip"));
        QVERIFY(requests.contains("POST /upload.php"));

        qInfo("speed test on the test LAN: ping %.3f ms, download %.1f Mbps, upload %.1f Mbps, %lld records",
              ping, download, done.upload, static_cast<long long>(r.size()));
    }

    // A server that resets every connection a few seconds into the download: the test ends with an
    // error that says so in the person's language, stores nothing, and the next test, once the server
    // behaves, measures and is stored. Transfers are cut to 4 s by the test setting.
    void speedTestWhoseServerResetsEveryConnection()
    {
        TestLan lan;
        TestLan::Options options;
        options.sinkHost = 30;
        options.rate = QStringLiteral("200mbit");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        QFile reset(lan.sinkResetPath());
        QVERIFY(reset.open(QIODevice::WriteOnly) && reset.write("2") == 1);
        reset.close();
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        SpeedTestTiming timing;
        timing.transferWindow = std::chrono::seconds(4);
        HomeController controller = speedTestController(8080, 8, timing);
        QSignalSpy spy(&controller.nativeSpeedTestService(), &NativeSpeedTestService::speedUpdates);

        I18n::catalogue().load(QStringLiteral("en"));
        const QString reason =
            QStringLiteral("The speed-test server ended 8 of the 8 connections in the middle "
                           "of the download (reset, refused or closed before the end).");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Native Speed Test Error: ") + reason));
        awaitTask(controller.startSpeedTest(), 60000);

        QList<SpeedStatus> r = records(spy);
        QCOMPARE(r.last(), SpeedStatus(QStringLiteral("error"), QStringLiteral("idle"), 0, 0, 0, 0, reason));
        for (const SpeedStatus &s : r.mid(0, r.size() - 1))
            QVERIFY2(s.phase == QLatin1String("download") && s.status != QLatin1String("done"),
                     qPrintable(s.status + QLatin1Char('/') + s.phase));
        QVERIFY(!controller.nativeSpeedTestService().isRunning());
        QCOMPARE(controller.speedStatus(), std::optional<SpeedStatus>(r.last()));
        QTest::qWait(500);
        QCOMPARE(awaitTask(m_stores->stats->latestStats()).size(), 0);
        QCOMPARE(controller.speedHistory().size(), 0);

        // The server behaves again.
        QVERIFY(reset.remove());
        spy.clear();
        awaitTask(controller.startSpeedTest(), 60000);
        r = records(spy);
        const SpeedStatus done = r.last();
        QCOMPARE(done.status, QStringLiteral("done"));
        QVERIFY2(done.download > 1 && done.upload > 1,
                 qPrintable(QStringLiteral("%1 / %2").arg(done.download).arg(done.upload)));
        QTRY_COMPARE_WITH_TIMEOUT(controller.speedHistory().size(), 1, 10000);
        QCOMPARE(controller.speedHistory().last().downloadSpeed, done.download);
        QCOMPARE(awaitTask(m_stores->stats->latestStats()).size(), 1);
        I18n::catalogue().load(QStringLiteral("pt"));
    }

    // One packet in ten lost each way for the whole test (nftables at both ends' input). The test
    // ends with a measurement that is one, stored as shown (rates above zero, a ping of the link
    // rather than of the kernel's retry timer, which a lost handshake would make a second or more),
    // or with an error in words and nothing stored; never a success made of zeros.
    void speedTestOnALossyLink()
    {
        TestLan lan;
        TestLan::Options options;
        options.httpHost = 30;
        options.rate = QStringLiteral("200mbit");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        const QString lossy =
            QStringLiteral("table inet lossy { chain input { type filter hook input priority "
                           "0; numgen random mod 10 == 0 drop; }; }");
        QVERIFY(lan.firewall(lan.pcNamespace(), lossy));
        QVERIFY(lan.firewall(lan.lanNamespace(), lossy));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        SpeedTestTiming timing;
        timing.transferWindow = std::chrono::seconds(3);
        HomeController controller = speedTestController(80, 8, timing);
        awaitTask(controller.startSpeedTest(), 60000);

        const SpeedStatus status = *controller.speedStatus();
        const QList<NetworkStat> stored = awaitTask(m_stores->stats->latestStats());
        qInfo("10 %% loss: %s, ping %.1f ms, %.1f / %.1f Mbps%s", qPrintable(status.status), status.ping,
              status.download, status.upload, qPrintable(status.error.value_or(QString())));
        if (status.status == QLatin1String("error")) {
            QVERIFY(status.error && !status.error->isEmpty());
            QCOMPARE(stored.size(), 0);
            return;
        }
        QCOMPARE(status.status, QStringLiteral("done"));
        QVERIFY2(status.download > 0 && status.upload > 0, "a result without a rate");
        QVERIFY2(status.ping > 0 && status.ping < 900, qPrintable(QString::number(status.ping)));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().downloadSpeed, status.download);
        QCOMPARE(stored.first().uploadSpeed, status.upload);
        QCOMPARE(stored.first().ping, status.ping);
    }

    // The PC's name server drops every query. What needs a name ends within its limit and says so:
    // the update check with its failure, a speed test against a server named by name with a message
    // that names it, storing nothing. What needs no name goes on: a test against the server's
    // address measures and is stored. (The update check comes first: the resolver's own retries
    // outlive every limit here, and the process waits for them only at its exit.)
    void silentNameServer()
    {
        TestLan lan;
        TestLan::Options options;
        options.httpHost = 30;
        options.rate = QStringLiteral("200mbit");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        QVERIFY(
            lan.firewall(lan.pcNamespace(), QStringLiteral("table inet quiet { chain input { type filter "
                                                           "hook input priority 0; meta l4proto { tcp, udp } "
                                                           "th dport 53 drop; }; }")));
        PcNameFiles names(lan);
        if (!names.ok())
            QSKIP("needs mounts of its own to resolve as the PC does");
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        UpdateService updates(QUrl(QStringLiteral("http://feed.lan/releases.json")), QStringLiteral("1.0.0"),
                              std::chrono::seconds(3));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error checking for updates: ")));
        const UpdateCheck check = awaitTask(updates.check(true, true), 10000);
        QVERIFY(!check.update);
        QVERIFY(check.failure);

        SpeedTestTiming timing;
        timing.nameLookupLimit = std::chrono::seconds(2);
        timing.transferWindow = std::chrono::seconds(2);
        HomeController named = speedTestController(80, 4, timing, QStringLiteral("speedtest.lan"));
        I18n::catalogue().load(QStringLiteral("en"));
        const QString reason = QStringLiteral(
            "The address of speedtest.lan could not be found: the network's name server did not answer "
            "or does not know it. Check the connection and try again.");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Native Speed Test Error: ") + reason));
        awaitTask(named.startSpeedTest(), 10000);
        I18n::catalogue().load(QStringLiteral("pt"));
        QCOMPARE(named.speedStatus(), std::optional(SpeedStatus(QStringLiteral("error"),
                                                                QStringLiteral("idle"), 0, 0, 0, 0, reason)));
        QCOMPARE(awaitTask(m_stores->stats->latestStats()).size(), 0);

        HomeController byAddress = speedTestController(80, 4, timing);
        awaitTask(byAddress.startSpeedTest(), 60000);
        QCOMPARE(byAddress.speedStatus()->status, QStringLiteral("done"));
        QCOMPARE(awaitTask(m_stores->stats->latestStats()).size(), 1);
    }

    void deviceScanOnTheLan_data()
    {
        QTest::addColumn<bool>("fromWifi");
        QTest::newRow("wifi address, gateway 0.0.0.0") << true;
        QTest::newRow("no wifi: interface list") << false;
    }

    void deviceScanOnTheLan()
    {
        QFETCH(bool, fromWifi);
        TestLan lan;
        TestLan::Options options;
        options.hosts = {1, 20, 254};
        options.slowHosts = {7};
        QVERIFY2(lan.up(options), qPrintable(lan.error()));
        NetnsScope inLan(lan.pcNamespace());
        QVERIFY(inLan.ok());

        auto wifi = std::make_unique<TableWifiInfo>();
        InterfaceAddressSource interfaces = [] { return QList<InterfaceAddress>{}; };
        if (fromWifi) {
            wifi->ip = lan.pcAddress();
            wifi->gateway = QStringLiteral("0.0.0.0");
        } else {
            // The real interface list, read inside the LAN's namespace: lo and the test LAN only.
            interfaces = systemInterfaceAddresses;
        }
        auto service = std::make_unique<NativeSpeedTestService>(SpeedTestEndpoints{}, netprobeLibrary);
        HomeController controller = m_stores->controller(std::move(wifi), interfaces, std::move(service));
        QList<double> progress;
        connect(&controller, &HomeController::changed, this, [&] {
            if (progress.isEmpty() || progress.last() != controller.scanProgress())
                progress << controller.scanProgress();
        });

        awaitTask(controller.startDeviceScan());

        QCOMPARE(controller.localIp().value_or(QString()), lan.pcAddress());
        // No default route on the test LAN: the gateway is derived from the address.
        QCOMPARE(controller.gatewayIp().value_or(QString()), TestLan::hostAddress(1));
        QCOMPARE(progress, (QList<double>{0, 65 / 255.0, 129 / 255.0, 193 / 255.0, 1.0}));
        QVERIFY(!controller.isScanning());

        QStringList ips, macs, names;
        for (const DeviceModel &device : controller.devices()) {
            ips << device.ip;
            macs << device.mac;
            names << device.name;
        }
        // The PC (host 10) answers for itself too, with its own MAC; only the gateway is named.
        const QList<int> hosts{1, 7, 10, 20, 254};
        QStringList expectedIps, expectedMacs;
        for (int n : hosts) {
            expectedIps << TestLan::hostAddress(n);
            expectedMacs << TestLan::macOf(n);
        }
        QCOMPARE(ips, expectedIps);
        QCOMPARE(macs, expectedMacs);
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Roteador"), QString(), QString(), QString(), QString()}));

        const QueryResult rows = awaitTask(m_stores->db->execute(
            QStringLiteral("SELECT ip_address, mac_address, hostname FROM devices ORDER BY id")));
        QCOMPARE(rows.rows.size(), hosts.size());
        for (qsizetype i = 0; i < rows.rows.size(); ++i) {
            QCOMPARE(rows.rows[i].value(QStringLiteral("ip_address")).toString(), expectedIps[i]);
            QCOMPARE(rows.rows[i].value(QStringLiteral("mac_address")).toString(), expectedMacs[i]);
            QCOMPARE(rows.rows[i].value(QStringLiteral("hostname")).toString(), names[i]);
        }
        const QList<ScanHistory> scans = awaitTask(m_stores->scans->getAll());
        QCOMPARE(scans.size(), 1);
        QCOMPARE(scans[0].ips, expectedIps.join(QLatin1Char(',')));
        QTRY_COMPARE(controller.scanHistory().size(), 1);
    }

private:
    std::unique_ptr<TestStores> m_stores;
};

int main(int argc, char **argv)
{
    // Before any thread exists: the silent name server's test binds the PC's resolv.conf in mounts
    // of the process's own (see SmallDisk).
    SmallDisk::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TstMeasurementLan test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_measurement_lan.moc"
