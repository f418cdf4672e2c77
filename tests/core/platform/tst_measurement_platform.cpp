// What the device scan learns from the platform: the gateway from recorded `ipconfig` outputs and
// from the kernel's route table, and the Wi-Fi facts from a stand-in NetworkManager on a private bus.
#include "await_task.h"
#include "core/network_info/console_output_parsers.h"
#include "core/platform/gateway_lookup.h"
#include "core/platform/network_manager_wifi_info.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <stdexcept>

namespace {

// Reads a recorded output from the measurement fixtures; a file that cannot be opened gives an
// empty string, which the CRLF check in ipconfigGateway then rejects.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(LANORIX_TEST_FIXTURES "/measurement/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Stands in for the command runner. Each call is logged in programs as the program and its
// space-joined arguments. It then answers with the fixed exit code and output, or throws when
// built with fail set, so a lookup's handling of a runner error can be tested.
class RecordedRunner : public CommandRunner
{
public:
    RecordedRunner(int exitCode, QString output, bool fail = false)
        : m_exitCode(exitCode), m_output(std::move(output)), m_fail(fail)
    {
    }
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override
    {
        // With no arguments this still ends in a space, hence the expected "ipconfig " entry.
        programs << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        if (m_fail)
            throw std::runtime_error("cannot run");
        co_return CommandResult{m_exitCode, m_output};
    }
    QStringList programs;

private:
    int m_exitCode;
    QString m_output;
    bool m_fail;
};

// Answers NetworkManager's calls from a table: GetDevices and Properties.Get.
class FakeNetworkManager : public QDBusVirtualObject
{
public:
    QList<QDBusObjectPath> devices;
    QHash<QString, QVariant> properties; // "path|interface|name"

    QString introspect(const QString &) const override { return {}; }

    // GetDevices is answered on any path with the device list. Get with two arguments (interface,
    // property name) is looked up as path|interface|name, and an unknown key gets an InvalidArgs
    // error reply. Returning false leaves every other call unhandled.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == QLatin1String("GetDevices")) {
            connection.send(message.createReply(QVariant::fromValue(devices)));
            return true;
        }
        if (message.member() == QLatin1String("Get") && message.arguments().size() == 2) {
            const QString key = message.path() + QLatin1Char('|') + message.arguments().at(0).toString() +
                                QLatin1Char('|') + message.arguments().at(1).toString();
            if (properties.contains(key))
                connection.send(
                    message.createReply(QVariant::fromValue(QDBusVariant(properties.value(key)))));
            else
                connection.send(
                    message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
            return true;
        }
        return false;
    }
};

// One entry of an AddressData list: the address text and its prefix length.
QVariantMap address(const QString &ip, uint prefix)
{
    return QVariantMap{{QStringLiteral("address"), ip}, {QStringLiteral("prefix"), prefix}};
}

// Asks for all seven facts in a fixed order (IP, gateway, BSSID, broadcast, IPv6, name, mask) and
// writes "-" for each one without a value, so a whole result compares as one list.
QStringList allFacts(WifiInfo &info)
{
    QStringList facts;
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QStringLiteral("-")); };
    facts << text(awaitTask(info.wifiIP())) << text(awaitTask(info.wifiGatewayIP()))
          << text(awaitTask(info.wifiBSSID())) << text(awaitTask(info.wifiBroadcast()))
          << text(awaitTask(info.wifiIPv6())) << text(awaitTask(info.wifiName()))
          << text(awaitTask(info.wifiSubmask()));
    return facts;
}

// The answer when no fact is known: seven dashes, one per entry of allFacts.
const QStringList nothing(7, QStringLiteral("-"));

} // namespace

class TstMeasurementPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Keeps standard locations in test folders, away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cleanupTestCase()
    {
        // Stops the private dbus-daemon, but only if startPrivateBus launched it.
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
    }

    void ipconfigGateway_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("gateway");
        QTest::newRow("english, 0.0.0.0 line first")
            << QStringLiteral("ipconfig-en.txt") << QStringLiteral("192.168.0.1");
        QTest::newRow("portuguese") << QStringLiteral("ipconfig-pt.txt") << QStringLiteral("192.168.1.1");
        QTest::newRow("spanish labels it without Gateway") << QStringLiteral("ipconfig-es.txt") << QString();
        QTest::newRow("ipv6 gateway before the ipv4 one")
            << QStringLiteral("ipconfig-en-ipv6-gateway.txt") << QString();
    }

    void ipconfigGateway()
    {
        QFETCH(QString, file);
        QFETCH(QString, gateway);
        const QString output = fixture(file);
        // The fixtures must keep Windows line endings so the parser meets \r\n; this also fails
        // when the fixture could not be read.
        QVERIFY(output.contains(QLatin1String("\r\n")));
        RecordedRunner runner(0, output);
        QCOMPARE(awaitTask(GatewayLookup::fromIpconfig(runner)).value_or(QString()), gateway);
        // ipconfig is run exactly once, with no arguments.
        QCOMPARE(runner.programs, QStringList{QStringLiteral("ipconfig ")});
    }

    void failingIpconfigGivesNoGateway()
    {
        // A non-zero exit gives no gateway even with a usable output, and a runner that throws
        // also gives none instead of passing the exception on.
        RecordedRunner failedExit(1, fixture(QStringLiteral("ipconfig-en.txt")));
        QVERIFY(!awaitTask(GatewayLookup::fromIpconfig(failedExit)));
        RecordedRunner cannotRun(0, QString(), true);
        QVERIFY(!awaitTask(GatewayLookup::fromIpconfig(cannotRun)));
    }

    void kernelDefaultRoute_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("gateway");
        const QString header = QStringLiteral(
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
        QTest::newRow("lowest metric wins")
            << header + QStringLiteral("wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                       "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                       "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n")
            << QStringLiteral("10.0.0.1");
        // Neither destination is 00000000, so although the second row has a gateway there is no
        // default route.
        QTest::newRow("routes without a default")
            << header + QStringLiteral("c0\t000012C6\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                       "c0\t000112C6\t010012C6\t0003\t0\t0\t0\t00FFFFFF\t0\t0\t0\n")
            << QString();
        // Flags 0002 mark a gateway but lack the up bit 0001, so this route is not taken.
        QTest::newRow("default route that is down")
            << header + QStringLiteral("eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n")
            << QString();
        QTest::newRow("header only") << header << QString();
    }

    void kernelDefaultRoute()
    {
        QFETCH(QString, table);
        QFETCH(QString, gateway);
        QCOMPARE(ConsoleOutputParsers::kernelRouteGateway(table).value_or(QString()), gateway);
    }

    void wifiFactsWithoutNetworkManager()
    {
        // The address points at no socket, so this connection is never connected; every fact must
        // still come back empty instead of failing.
        NetworkManagerWifiInfo noBus(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
        QCOMPARE(allFacts(noBus), nothing);
        startPrivateBus();
        // A working bus on which nothing owns the NetworkManager name.
        NetworkManagerWifiInfo absent(
            QDBusConnection::connectToBus(m_busAddress, QStringLiteral("client-absent")));
        QCOMPARE(allFacts(absent), nothing);
    }

    void wifiFactsFromNetworkManager_data()
    {
        QTest::addColumn<uint>("wifiState");
        QTest::addColumn<QStringList>("facts");
        QTest::newRow("activated") << 100u << QStringList{QStringLiteral("192.168.0.37"),
                                                          QStringLiteral("192.168.0.1"),
                                                          QStringLiteral("a4:2b:b0:c1:d2:e3"),
                                                          QStringLiteral("192.168.0.255"),
                                                          QStringLiteral("2804:14c::1f4"),
                                                          QStringLiteral("Casa Ação"),
                                                          QStringLiteral("255.255.255.0")};
        // State 30 is NetworkManager's disconnected. The Wi-Fi device's configs and access point
        // are still in the table, yet every fact must be empty.
        QTest::newRow("disconnected") << 30u << nothing;
    }

    void wifiFactsFromNetworkManager()
    {
        QFETCH(uint, wifiState);
        QFETCH(QStringList, facts);
        startPrivateBus();
        // AddressData is a list of maps; without this registration the fake cannot marshal it into
        // a reply.
        qDBusRegisterMetaType<QList<QVariantMap>>();

        QDBusConnection service = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("fake-nm"));
        QVERIFY(service.isConnected());
        FakeNetworkManager nm;
        const QString dev = QStringLiteral("org.freedesktop.NetworkManager.Device");
        nm.devices = {QDBusObjectPath(QStringLiteral("/nm/Devices/1")),
                      QDBusObjectPath(QStringLiteral("/nm/Devices/2"))};
        // The cable comes first and is up: it must not be taken for the Wi-Fi.
        nm.properties.insert(QStringLiteral("/nm/Devices/1|") + dev + QStringLiteral("|DeviceType"), 1u);
        nm.properties.insert(QStringLiteral("/nm/Devices/1|") + dev + QStringLiteral("|State"), 100u);
        // Device type 2 is Wi-Fi and 1 is Ethernet, so only /nm/Devices/2 should be read past its
        // type and state.
        nm.properties.insert(QStringLiteral("/nm/Devices/2|") + dev + QStringLiteral("|DeviceType"), 2u);
        nm.properties.insert(QStringLiteral("/nm/Devices/2|") + dev + QStringLiteral("|State"), wifiState);
        nm.properties.insert(QStringLiteral("/nm/Devices/2|") + dev + QStringLiteral("|Ip4Config"),
                             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/nm/IP4Config/4"))));
        nm.properties.insert(QStringLiteral("/nm/Devices/2|") + dev + QStringLiteral("|Ip6Config"),
                             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/nm/IP6Config/6"))));
        nm.properties.insert(
            QStringLiteral("/nm/Devices/2|org.freedesktop.NetworkManager.Device.Wireless|ActiveAccessPoint"),
            QVariant::fromValue(QDBusObjectPath(QStringLiteral("/nm/AccessPoint/9"))));
        nm.properties.insert(
            QStringLiteral("/nm/IP4Config/4|org.freedesktop.NetworkManager.IP4Config|AddressData"),
            QVariant::fromValue(QList<QVariantMap>{address(QStringLiteral("192.168.0.37"), 24)}));
        nm.properties.insert(
            QStringLiteral("/nm/IP4Config/4|org.freedesktop.NetworkManager.IP4Config|Gateway"),
            QStringLiteral("192.168.0.1"));
        nm.properties.insert(
            QStringLiteral("/nm/IP6Config/6|org.freedesktop.NetworkManager.IP6Config|AddressData"),
            QVariant::fromValue(QList<QVariantMap>{address(QStringLiteral("fe80::1"), 64),
                                                   address(QStringLiteral("2804:14c::1f4"), 64)}));
        nm.properties.insert(
            QStringLiteral("/nm/AccessPoint/9|org.freedesktop.NetworkManager.AccessPoint|Ssid"),
            QStringLiteral("Casa Ação").toUtf8());
        nm.properties.insert(
            QStringLiteral("/nm/AccessPoint/9|org.freedesktop.NetworkManager.AccessPoint|HwAddress"),
            QStringLiteral("A4:2B:B0:C1:D2:E3"));
        // SubPath sends calls for every object path below / to the fake's handleMessage, so one
        // object serves devices, configs and the access point.
        QVERIFY(service.registerVirtualObject(QStringLiteral("/"), &nm, QDBusConnection::SubPath));
        // Owning the well-known name routes the client's calls to this connection.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.NetworkManager")));

        // The client has its own connection, so its calls travel through the daemon like calls to
        // the real service.
        NetworkManagerWifiInfo info(QDBusConnection::connectToBus(m_busAddress, QStringLiteral("client")));
        QCOMPARE(allFacts(info), facts);

        // Released so the next data row can register the name and the object again on the shared
        // bus.
        service.unregisterService(QStringLiteral("org.freedesktop.NetworkManager"));
        service.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    }

private:
    // A bus of our own, so nothing depends on (or reaches) the machine's NetworkManager.
    void startPrivateBus()
    {
        // The bus is started once, then shared by every later call and data row.
        if (!m_busAddress.isEmpty())
            return;
        // --print-address=1 writes the bus address to standard output, read below as the first
        // line. --nofork keeps the daemon as this child process, so cleanupTestCase can stop it.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        QVERIFY2(m_bus.waitForStarted(5000), "dbus-daemon is needed for this test");
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 5000);
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_busAddress.isEmpty());
    }

    // The dbus-daemon process and its address; an empty address means the bus has not been started
    // yet.
    QProcess m_bus;
    QString m_busAddress;
};

QTEST_GUILESS_MAIN(TstMeasurementPlatform)
#include "tst_measurement_platform.moc"
