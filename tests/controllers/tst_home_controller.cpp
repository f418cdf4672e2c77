// The home controller's choices that need no network: which address it sweeps (or that it sweeps
// nothing), what it stores, how failures end a scan, and the histories it keeps. Sweeps are
// recorded, never run; the speed test runs only without a library.
#include "measurement_test_basics.h"
#include "measurement_test_support.h"
#include "small_disk.h"
#include "string_list.h"

#include "controllers/scan_failure.h"
#include "core/utils/date_helper.h"

#include <QCoroTask>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// Needed for the interface list to be a QTest data column and to be read back by QFETCH.
Q_DECLARE_METATYPE(QList<InterfaceAddress>)

namespace {

// Names the device at 192.168.7.20 as soon as it is asked, then ends.
class OneNameSource : public NameSource
{
public:
    // Every request is kept, so the test can check that one request covers all the devices found.
    QList<LookupRequest> requests;
    void start(const LookupRequest &request) override
    {
        requests << request;
        // The answer is posted to the event loop, so it arrives after start returns; the facts are
        // for a fixed address whatever the request holds.
        QTimer::singleShot(0, this, [this] {
            DeviceFacts facts;
            facts.dnsName = QStringLiteral("laserjet.lan");
            emit factsFound(QStringLiteral("192.168.7.20"), facts);
            emit finished();
        });
    }
    void stop() override {}
};

class FailingDevicesDao : public DevicesDao
{
public:
    using DevicesDao::DevicesDao;
    // co_return makes the body a coroutine, so the exception is raised inside the task and reaches
    // the code that awaits it; the text "disk full" is compared later.
    QCoro::Task<qint64> insertOrUpdate(QVariantMap) override
    {
        throw std::runtime_error("disk full");
        co_return 0;
    }
};

} // namespace

class TstHomeController : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode sends QStandardPaths to test locations, so no real user files are read or
    // written.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each test gets new stores, and cleanup drops them, so no stored row carries over from one
    // test to the next.
    void init() { m_stores = std::make_unique<TestStores>(); }

    void cleanup() { m_stores.reset(); }

    // Columns: the Wi-Fi address and gateway the platform reports (absent when optional is empty),
    // the interfaces listed, the /24 bases expected to be swept, and the gateway expected.
    void addressChoice_data()
    {
        QTest::addColumn<std::optional<QString>>("wifiIp");
        QTest::addColumn<std::optional<QString>>("wifiGateway");
        QTest::addColumn<QList<InterfaceAddress>>("interfaces");
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<QString>("gateway");

        // Only loopback and host-only addresses, which the controller is expected to skip; the
        // other rows add to this list.
        const QList<InterfaceAddress> onlyLocal{{QStringLiteral("127.0.0.1"), true, true},
                                                {QStringLiteral("::1"), false, true},
                                                {QStringLiteral("192.168.56.1"), true, false},
                                                {QStringLiteral("fe80::1"), false, false}};
        QTest::newRow("loopback and host-only network: no sweep")
            << std::optional<QString>() << std::optional<QString>() << onlyLocal << QStringList()
            << QString();
        // Of two usable cable addresses only the first one's base is swept; no gateway is known,
        // so the gateway column is empty and not checked.
        QTest::newRow("cable: first usable address")
            << std::optional<QString>() << std::optional<QString>()
            << (onlyLocal + QList<InterfaceAddress>{{QStringLiteral("10.20.30.40"), true, false},
                                                    {QStringLiteral("10.99.0.5"), true, false}})
            << QStringList{QStringLiteral("10.20.30")} << QString();
        // The Wi-Fi address is preferred, and its gateway is kept as the platform reports it.
        QTest::newRow("wifi with its gateway")
            << std::optional<QString>(QStringLiteral("192.168.1.37"))
            << std::optional<QString>(QStringLiteral("192.168.1.254")) << onlyLocal
            << QStringList{QStringLiteral("192.168.1")} << QStringLiteral("192.168.1.254");
    }

    // The sweep is recorded, never run: these addresses are not ours to probe.
    void addressChoice()
    {
        QFETCH(std::optional<QString>, wifiIp);
        QFETCH(std::optional<QString>, wifiGateway);
        QFETCH(QList<InterfaceAddress>, interfaces);
        QFETCH(QStringList, bases);
        QFETCH(QString, gateway);

        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = wifiIp;
        wifi->gateway = wifiGateway;
        RecordingScanService *service = nullptr;
        HomeController controller = makeController(std::move(wifi), interfaces, &service);

        // The recorded sweep answers nothing, which ends a scan that swept as a failure.
        bool nothingFound = false;
        try {
            // A sweep that ran throws ScanFailure with NothingFound because the recorded sweep
            // answers nothing; a scan with no address to sweep returns without throwing.
            awaitTask(controller.startDeviceScan());
        } catch (const ScanFailure &failure) {
            nothingFound = failure.kind() == ScanFailure::Kind::NothingFound;
        }
        QCOMPARE(nothingFound, !bases.isEmpty());
        QCOMPARE(service->bases, bases);
        QVERIFY(!controller.isScanning());
        QVERIFY(controller.devices().isEmpty());
        // The local address is set only when an address was chosen to sweep.
        QCOMPARE(controller.localIp().has_value(), !bases.isEmpty());
        if (!gateway.isEmpty())
            QCOMPARE(controller.gatewayIp().value_or(QString()), gateway);
        // Neither a scan row nor a device row is written in any of these cases.
        QVERIFY(awaitTask(m_stores->scans->getAll()).isEmpty());
        QVERIFY(!awaitTask(m_stores->devices->getLastScanTime()));
    }

    // A gateway of all zeros is treated as none: with the PC at .37, the gateway is taken as .1 of
    // the same /24.
    void wifiGatewayOfZerosIsIgnored()
    {
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        wifi->gateway = QStringLiteral("0.0.0.0");
        RecordingScanService *service = nullptr;
        HomeController controller = makeController(std::move(wifi), {}, &service);
        // The devices the recorded sweep returns when the controller sweeps.
        service->answer = {{QStringLiteral("192.168.7.1"), QStringLiteral("AA:BB:CC:00:00:01")},
                           {QStringLiteral("192.168.7.37"), QStringLiteral("AA:BB:CC:00:00:25")}};
        awaitTask(controller.startDeviceScan());
        // The platform knows no gateway either: it is derived from the address.
        QCOMPARE(controller.gatewayIp().value_or(QString()), QStringLiteral("192.168.7.1"));
    }

    void scanStoresDevicesAndOneScanRow()
    {
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        wifi->gateway = QStringLiteral("192.168.7.1");
        RecordingScanService *service = nullptr;
        HomeController controller = makeController(std::move(wifi), {}, &service);
        service->answer = {{QStringLiteral("192.168.7.1"), QStringLiteral("AA:BB:CC:00:00:01")},
                           {QStringLiteral("192.168.7.20"), QString()},
                           {QStringLiteral("192.168.7.37"), QStringLiteral("AA:BB:CC:00:00:25")}};
        QList<double> progress;
        // Records each distinct progress value the controller reports through changed, skipping
        // repeats.
        connect(&controller, &HomeController::changed, this, [&] {
            if (progress.isEmpty() || progress.last() != controller.scanProgress())
                progress << controller.scanProgress();
        });

        awaitTask(controller.startDeviceScan());
        // Progress starts at 0 and ends at 1, with the intermediate steps the controller reports,
        // compared exactly.
        QCOMPARE(progress, (QList<double>{0, 65 / 255.0, 129 / 255.0, 193 / 255.0, 1.0}));
        const QList<DeviceModel> devices = controller.devices();
        QCOMPARE(devices.size(), 3);
        // The gateway gets a name of its own; the other devices have none in the list.
        QCOMPARE(devices[0].name, QStringLiteral("Roteador"));
        QCOMPARE(devices[1].name, QString()); // another device
        QCOMPARE(devices[2].name, QString()); // the PC itself
        // A device that answered without a MAC keeps an empty MAC.
        QCOMPARE(devices[1].mac, QString());

        const QueryResult rows = awaitTask(m_stores->db->execute(QStringLiteral(
            "SELECT ip_address, mac_address, hostname, manufacturer FROM devices ORDER BY id")));
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows[0].value(QStringLiteral("hostname")).toString(), QStringLiteral("Roteador"));
        QCOMPARE(rows.rows[0].value(QStringLiteral("mac_address")).toString(),
                 QStringLiteral("AA:BB:CC:00:00:01"));
        // The row of a device with no known maker stores an empty manufacturer.
        QCOMPARE(rows.rows[2].value(QStringLiteral("manufacturer")).toString(), QString());
        const QList<ScanHistory> scans = awaitTask(m_stores->scans->getAll());
        QCOMPARE(scans.size(), 1);
        // One scan row holds every address found, joined by commas in the order of the sweep.
        QCOMPARE(scans[0].ips, QStringLiteral("192.168.7.1,192.168.7.20,192.168.7.37"));
        // The histories reload in the background after the scan.
        QTRY_COMPARE(controller.scanHistory().size(), 1);
        QTRY_VERIFY(controller.lastScanTime().has_value());
    }

    // After the sweep every device is asked about; its maker goes in with its row, the names follow.
    void scanLearnsMakersAndNames()
    {
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        wifi->gateway = QStringLiteral("192.168.7.1");
        auto service = std::make_unique<RecordingScanService>(unusedEndpoints(), missingNetprobeLibrary);
        service->answer = {{QStringLiteral("192.168.7.1"), QStringLiteral("3C:A6:2F:11:22:33")},
                           {QStringLiteral("192.168.7.20"), QStringLiteral("00:80:77:01:02:03")}};
        OneNameSource *source = nullptr;
        HomeController controller = m_stores->controller(
            std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service), nullptr,
            [&source] {
                DeviceIdentities::Sources sources;
                auto one = std::make_unique<OneNameSource>();
                source = one.get();
                sources.push_back(std::move(one));
                return sources;
            });
        QSignalSpy finished(&controller.identities(), &DeviceIdentities::lookupFinished);
        awaitTask(controller.startDeviceScan());
        // One request covers both devices found.
        QCOMPARE(source->requests.size(), 1);
        QCOMPARE(source->requests[0].targets.size(), 2);
        // QTRY waits because OneNameSource answers only on a later pass of the event loop.
        QTRY_COMPARE(finished.size(), 1);

        const std::optional<DeviceIdentity> printer =
            controller.identities().identityOf(QStringLiteral("192.168.7.20"));
        QVERIFY(printer);
        QCOMPARE(printer->facts.dnsName, QStringLiteral("laserjet.lan"));
        // The name found goes to the identities and to the stored row, not to the device list.
        QCOMPARE(controller.devices()[1].name, QString()); // the device list's own name stays as it was
        // Reads the first column of every row as text.
        const auto column = [this](const char *sql) {
            QStringList values;
            for (const QVariantMap &row : awaitTask(m_stores->db->execute(QString::fromLatin1(sql))).rows)
                values << row.first().toString();
            return values;
        };
        // QTRY because the hostname is written after the lookup ends; the gateway keeps its given
        // name, and the other device gets the name found.
        QTRY_COMPARE(column("SELECT hostname FROM devices ORDER BY id"),
                     (QStringList{QStringLiteral("Roteador"), QStringLiteral("laserjet.lan")}));
        // The makers are already present with the rows, so a plain compare suffices here.
        QCOMPARE(column("SELECT manufacturer FROM devices ORDER BY id"),
                 (QStringList{QStringLiteral("AVM Audiovisuelles Marketing und Computersysteme GmbH"),
                              QStringLiteral("Brother industries, LTD.")}));
    }

    void sweepWithoutAnyAnswerFailsAndWritesNoScanRow()
    {
        // The PC always answers its own sweep: nothing at all is a sweep that could not run (a link
        // lost during it), never an empty network to record.
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        RecordingScanService *service = nullptr;
        HomeController controller = makeController(std::move(wifi), {}, &service);
        // The recorded sweep keeps its default empty answer, so the one sweep finds nothing.
        QCOMPARE(scanFailureOf(controller), std::optional(ScanFailure::Kind::NothingFound));
        QCOMPARE(service->bases.size(), 1);
        QVERIFY(!controller.isScanning());
        QVERIFY(controller.devices().isEmpty());
        QVERIFY(awaitTask(m_stores->scans->getAll()).isEmpty());
    }

    // The failure comes either from the Wi-Fi component or from storing the first device.
    void failureWhileStoringReachesTheCallerAfterTheFlagIsCleared_data()
    {
        QTest::addColumn<bool>("wifiFails");
        QTest::newRow("wifi component") << true;
        QTest::newRow("storing a device") << false;
    }

    void failureWhileStoringReachesTheCallerAfterTheFlagIsCleared()
    {
        QFETCH(bool, wifiFails);
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        wifi->gateway = QStringLiteral("192.168.7.1");
        wifi->fail = wifiFails;
        auto service = std::make_unique<RecordingScanService>(unusedEndpoints(), missingNetprobeLibrary);
        service->answer = {{QStringLiteral("192.168.7.1"), QStringLiteral("AA:BB:CC:00:00:01")},
                           {QStringLiteral("192.168.7.20"), QStringLiteral("AA:BB:CC:00:00:14")},
                           {QStringLiteral("192.168.7.37"), QStringLiteral("AA:BB:CC:00:00:25")}};
        HomeController controller = m_stores->controller(
            std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service),
            std::make_shared<FailingDevicesDao>(m_stores->db));
        QSignalSpy changed(&controller, &HomeController::changed);

        bool reachedCaller = false;
        std::optional<ScanFailure::Kind> kind;
        try {
            awaitTask(controller.startDeviceScan());
        } catch (const std::exception &e) {
            reachedCaller = true;
            if (const auto *scanFailure = dynamic_cast<const ScanFailure *>(&e))
                kind = scanFailure->kind();
            // The original message reaches the caller unchanged in both cases.
            QCOMPARE(QString::fromUtf8(e.what()),
                     wifiFails ? QStringLiteral("wifi component failed") : QStringLiteral("disk full"));
        }
        QVERIFY(reachedCaller);
        QVERIFY(!controller.isScanning());
        QVERIFY(changed.count() >= 2); // start and end at least
        QVERIFY(awaitTask(m_stores->scans->getAll()).isEmpty());
        if (!wifiFails) {
            // What the sweep found stays listed, every device of it, though none could be stored.
            QCOMPARE(kind, std::optional(ScanFailure::Kind::NotStored));
            QCOMPARE(controller.devices().size(), 3);
        }
    }

    void speedTestWithoutTheLibraryEndsInErrorAndStoresNothing()
    {
        HomeController controller = makeController(std::make_unique<TableWifiInfo>(), {}, nullptr);
        QSignalSpy spy(&controller.nativeSpeedTestService(), &NativeSpeedTestService::speedUpdates);
        const QRegularExpression loadError(QStringLiteral("^Erro ao carregar biblioteca nativa: .*netprobe"));
        // QTest::ignoreMessage also fails the test if a listed message never appears, so these
        // lines require both workers to log their failure to load the library.
        QTest::ignoreMessage(QtDebugMsg, loadError); // ping worker
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Error measuring native ping: .*netprobe")));
        QTest::ignoreMessage(QtDebugMsg, loadError); // download worker
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Native Speed Test Error: .*netprobe")));

        awaitTask(controller.startSpeedTest());
        // Three updates: starting and running in the download phase, then error.
        QCOMPARE(spy.count(), 3);
        const auto at = [&](int i) { return spy.at(i).at(0).value<SpeedStatus>(); };
        QCOMPARE(at(0), SpeedStatus(QStringLiteral("starting"), QStringLiteral("download"), 0, 0, 0, 0));
        QCOMPARE(at(1), SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 0, 0, 0, 0));
        QCOMPARE(at(2).status, QStringLiteral("error"));
        QVERIFY(at(2).error && at(2).error->contains(QLatin1String("netprobe")));
        // The controller keeps the last update it emitted.
        QCOMPARE(controller.speedStatus(), std::optional<SpeedStatus>(at(2)));
        QVERIFY(!controller.errorMessage()); // a failed test is a record, not a failure to start
        QVERIFY(awaitTask(m_stores->stats->latestStats()).isEmpty());
    }

    // A test that ends well is stored with its latency figures; while it runs, the last loaded sample
    // is kept with the phase it belongs to. A new test starts without the previous one's figures.
    void speedTestStoresItsLatencyFigures()
    {
        SpeedTestEndpoints endpoints = unusedEndpoints();
        endpoints.latencyHost = QStringLiteral("198.18.0.1"); // the stand-in answers without a network
        auto service =
            std::make_unique<NativeSpeedTestService>(endpoints, QStringLiteral(FAKE_NETPROBE_PACED));
        HomeController controller = m_stores->controller(
            std::make_unique<TableWifiInfo>(), [] { return QList<InterfaceAddress>{}; }, std::move(service));
        QStringList livePhases;
        // For each new phase while a live sample exists, checks the sample's figure and that its
        // phase matches the status's phase.
        connect(&controller, &HomeController::changed, this, [&] {
            const std::optional<LoadedLatency> &live = controller.loadedLatency();
            if (live && (livePhases.isEmpty() || livePhases.last() != live->phase)) {
                QCOMPARE(live->milliseconds, 162.0);
                QCOMPARE(live->phase, controller.speedStatus()->phase);
                livePhases << live->phase;
            }
        });

        awaitTask(controller.startSpeedTest());
        // A live sample was seen in the download phase and then in the upload phase.
        QCOMPARE(livePhases, strings({"download", "upload"}));
        QVERIFY(controller.latencyReport());
        QVERIFY(!controller.loadedLatency()); // the test is over
        QTRY_COMPARE(controller.speedHistory().size(), 1);
        const NetworkStat stored = controller.speedHistory().last();
        // The stored latency is the same report the controller shows.
        QCOMPARE(stored.latency, controller.latencyReport());
        QCOMPARE(stored.ping, 12.0);
        QCOMPARE(stored.latency->verdict().grade, std::optional<LatencyGrade>(LatencyGrade::C));

        // Not awaited yet: the previous report must already be gone when startSpeedTest returns
        // its task.
        auto next = controller.startSpeedTest();
        QVERIFY(!controller.latencyReport());
        awaitTask(std::move(next));
        QVERIFY(controller.latencyReport());
    }

    // The disk fills before a result is stored (a small tmpfs, root only). The scan keeps its devices
    // listed and says it was not stored; the speed test ends as a failure, never as done; nothing of
    // either is stored and the database stays whole. Once there is room again both are stored. (The
    // histories cannot be read meanwhile: that is logged, and they stay as they were.)
    void fullDiskStoresNothingUntilThereIsRoom()
    {
        // 2 MiB; the mount needs root, so without it the test is skipped with the reason SmallDisk
        // gives.
        SmallDisk disk(2 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(SmallDisk::unavailableReason()));
        // The database lives on the small disk, so filling the disk makes writes to it fail.
        TestStores stores(disk.filePath(QStringLiteral("lanorix.db")));
        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        wifi->gateway = QStringLiteral("192.168.7.1");
        SpeedTestEndpoints endpoints = unusedEndpoints();
        endpoints.latencyHost = QStringLiteral("198.18.0.1"); // the stand-in answers without a network
        auto service = std::make_unique<RecordingScanService>(endpoints, QStringLiteral(FAKE_NETPROBE_PACED));
        // Kept before the service is moved into the controller, so the answer can be set again
        // before the second scan.
        RecordingScanService *sweeps = service.get();
        const QList<SubnetDevice> found{
            {QStringLiteral("192.168.7.1"), QStringLiteral("AA:BB:CC:00:00:01")},
            {QStringLiteral("192.168.7.20"), QStringLiteral("AA:BB:CC:00:00:14")},
            {QStringLiteral("192.168.7.37"), QStringLiteral("AA:BB:CC:00:00:25")}};
        sweeps->answer = found;
        HomeController controller = stores.controller(
            std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service));
        QStringList statuses;
        connect(&controller, &HomeController::changed, this, [&] {
            const QString status = controller.speedStatus() ? controller.speedStatus()->status : QString();
            if (statuses.isEmpty() || statuses.last() != status)
                statuses << status;
        });
        // Counts a table's rows through COUNT(*), named n so the value can be read by key.
        const auto rowCount = [&stores](const char *table) {
            return awaitTask(stores.db->execute(
                                 QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))))
                .rows.value(0)
                .value(QStringLiteral("n"))
                .toInt();
        };

        // The disk is filled before anything is written, so the scan and the test both fail when
        // they store.
        QVERIFY(disk.fill());
        QCOMPARE(scanFailureOf(controller), std::optional(ScanFailure::Kind::NotStored));
        QCOMPARE(controller.devices().size(), 3);
        // The failed save is logged, and this line must appear.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^Erro ao salvar resultado do teste de velocidade: ")));
        awaitTask(controller.startSpeedTest());
        // The status never passed through done, not even for a moment.
        QVERIFY(!statuses.contains(QStringLiteral("done")));
        QCOMPARE(controller.speedStatus()->status, QStringLiteral("error"));
        // The controller flags that the speed test result was not stored.
        QVERIFY(controller.speedResultNotStored());

        // Read once there is room again (a full disk fails reads too): nothing half-stored, nothing
        // damaged, and the next scan and test are stored.
        QVERIFY(QFile::remove(disk.filePath(QStringLiteral("filler"))));
        for (const char *table : {"devices", "scan_history", "network_stats"})
            QCOMPARE(rowCount(table), 0);
        // SQLite's integrity_check answers "ok" for a database with no damage.
        const QueryResult check = awaitTask(stores.db->execute(QStringLiteral("PRAGMA integrity_check")));
        QCOMPARE(check.rows.value(0).value(QStringLiteral("integrity_check")).toString(),
                 QStringLiteral("ok"));
        // Cleared so that the last status reflects only the new test.
        statuses.clear();
        sweeps->answer = found;
        awaitTask(controller.startDeviceScan());
        awaitTask(controller.startSpeedTest());
        QCOMPARE(statuses.last(), QStringLiteral("done"));
        QVERIFY(!controller.speedResultNotStored());
        QCOMPARE(rowCount("devices"), 3);
        QCOMPARE(rowCount("scan_history"), 1);
        QCOMPARE(rowCount("network_stats"), 1);
    }

    // The clock set back an hour between two scans and between two speed tests: what was made before
    // carries a date an hour ahead. The last activity is what was made last; every record stays in
    // the histories, in the order of its date.
    void clockSetBackAnHour()
    {
        // A timestamp an hour ahead of now stands for records made before the clock was set back.
        const QString ahead = DateHelper::toTimestamp(QDateTime::currentDateTime().addSecs(3600));
        NetworkStat before;
        before.date = ahead;
        before.createdAt = ahead;
        before.downloadSpeed = 50;
        before.uploadSpeed = 10;
        before.ping = 9;
        awaitTask(m_stores->history->addSpeedTest(before));
        ScanHistory earlierScan;
        earlierScan.date = ahead;
        earlierScan.ips = QStringLiteral("192.168.7.1,192.168.7.37");
        awaitTask(m_stores->history->addScan(earlierScan));
        // The device's last-seen date is set ahead as well, like the others.
        awaitTask(m_stores->devices->insertOrUpdate(
            {{QStringLiteral("ip_address"), QStringLiteral("192.168.7.1")}}));
        awaitTask(m_stores->db->execute(QStringLiteral("UPDATE devices SET last_seen = ?"), {ahead}));

        auto wifi = std::make_unique<TableWifiInfo>();
        wifi->ip = QStringLiteral("192.168.7.37");
        wifi->gateway = QStringLiteral("192.168.7.1");
        SpeedTestEndpoints endpoints = unusedEndpoints();
        endpoints.latencyHost = QStringLiteral("198.18.0.1"); // the stand-in answers without a network
        auto service = std::make_unique<RecordingScanService>(endpoints, QStringLiteral(FAKE_NETPROBE_PACED));
        service->answer = {{QStringLiteral("192.168.7.1"), QStringLiteral("AA:BB:CC:00:00:01")},
                           {QStringLiteral("192.168.7.37"), QStringLiteral("AA:BB:CC:00:00:25")}};
        HomeController controller = m_stores->controller(
            std::move(wifi), [] { return QList<InterfaceAddress>{}; }, std::move(service));
        awaitTask(controller.startDeviceScan());
        awaitTask(controller.startSpeedTest());
        const SpeedStatus done = *controller.speedStatus();
        QCOMPARE(done.status, QStringLiteral("done"));

        QTRY_COMPARE(controller.speedHistory().size(), 2);
        QTRY_COMPARE(controller.scanHistory().size(), 2);
        // Histories are ordered by date, so the earlier records with the later date come last.
        QCOMPARE(controller.speedHistory().last().date, ahead);
        QCOMPARE(controller.scanHistory().last().date, ahead);
        QVERIFY(controller.speedHistory().first().date < ahead);
        // The last speed stat is the one made last, the new one, whose date is earlier than the
        // old one's.
        QTRY_VERIFY(controller.lastSpeedStat() && controller.lastSpeedStat()->date < ahead);
        QCOMPARE(controller.lastSpeedStat()->downloadSpeed, done.download);
        QVERIFY(controller.lastScanTime());
        // The last scan time comes from the new scan, which sorts first by date.
        QCOMPARE(*controller.lastScanTime(), DateHelper::parse(controller.scanHistory().first().date));
    }

    // 32 tests stored, the 30 newest kept oldest first: tests 1 and 2 drop out, so the first shown
    // has download 3 and the last 32.
    void speedHistoryKeepsTheNewestThirtyOldestFirst()
    {
        for (int i = 1; i <= 32; ++i) {
            NetworkStat stat;
            // The minute is padded to two digits, so the dates sort in the order they were made.
            stat.date = QStringLiteral("2025-01-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0'));
            stat.createdAt = stat.date;
            stat.downloadSpeed = i;
            awaitTask(m_stores->stats->insertStat(stat));
        }
        HomeController controller = makeController(std::make_unique<TableWifiInfo>(), {}, nullptr);
        awaitTask(controller.fetchLastActivities());
        QCOMPARE(controller.speedHistory().size(), 30);
        QCOMPARE(controller.speedHistory().first().downloadSpeed, 3.0);
        QCOMPARE(controller.speedHistory().last().downloadSpeed, 32.0);
        QVERIFY(controller.lastSpeedStat());
        QCOMPARE(controller.lastSpeedStat()->downloadSpeed, 32.0);
        // No device was stored, so there is no last scan time.
        QVERIFY(!controller.lastScanTime());
    }

    // A last-seen date that cannot be read keeps the last scan time shown before.
    void unreadableScanTimeKeepsThePreviousOne()
    {
        // A device row with only an address is enough to give a readable last scan time.
        awaitTask(
            m_stores->devices->insertOrUpdate({{QStringLiteral("ip_address"), QStringLiteral("10.0.0.7")}}));
        HomeController controller = makeController(std::make_unique<TableWifiInfo>(), {}, nullptr);
        awaitTask(controller.fetchLastActivities());
        const std::optional<QDateTime> before = controller.lastScanTime();
        QVERIFY(before && before->isValid());

        // 'yesterday' cannot be parsed as a date; the failure is logged, and the earlier value
        // stays.
        awaitTask(m_stores->db->execute(QStringLiteral("UPDATE devices SET last_seen = 'yesterday'")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^Erro ao buscar últimas atividades: .*yesterday")));
        awaitTask(controller.fetchLastActivities());
        QCOMPARE(controller.lastScanTime(), before);
    }

    void disposeEndsNotifications()
    {
        HomeController controller = makeController(std::make_unique<TableWifiInfo>(), {}, nullptr);
        QSignalSpy changed(&controller, &HomeController::changed);
        // After dispose, fetching activities emits no changed signal, and the speed test service
        // is disposed as well.
        controller.dispose();
        awaitTask(controller.fetchLastActivities());
        QCOMPARE(changed.count(), 0);
        QVERIFY(controller.nativeSpeedTestService().isDisposed());
    }

private:
    // How a scan ended: the kind of its failure, nothing when it succeeded.
    static std::optional<ScanFailure::Kind> scanFailureOf(HomeController &controller)
    {
        try {
            awaitTask(controller.startDeviceScan());
        } catch (const ScanFailure &failure) {
            return failure.kind();
        }
        return std::nullopt;
    }

    static SpeedTestEndpoints unusedEndpoints()
    {
        // Never contacted: the library is missing.
        return SpeedTestEndpoints{
            QStringLiteral("127.0.0.1"),   9, QStringLiteral("127.0.0.1"), 9, QStringLiteral("/1GB.zip"),
            QStringLiteral("/upload.php"), 16};
    }

    // The controller owns the recording service; the optional out pointer lets a test set its
    // answer or read its bases, and the interface list is copied into the lambda.
    HomeController makeController(std::unique_ptr<WifiInfo> wifi, QList<InterfaceAddress> interfaces,
                                  RecordingScanService **service)
    {
        auto recording = std::make_unique<RecordingScanService>(unusedEndpoints(), missingNetprobeLibrary);
        if (service)
            *service = recording.get();
        return m_stores->controller(
            std::move(wifi), [interfaces] { return interfaces; }, std::move(recording));
    }

    // Recreated in init for each test and reset in cleanup.
    std::unique_ptr<TestStores> m_stores;
};

int main(int argc, char **argv)
{
    // Before any thread exists (see SmallDisk); without root the full-disk test skips.
    SmallDisk::enterPrivateMounts();
    // Built only after the private mounts are entered, so no thread exists when that happens.
    QCoreApplication app(argc, argv);
    TstHomeController test;
    // Runs every private slot of the test object, with the usual QTest command line.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_home_controller.moc"
