// The interface lists leave out interfaces that are down or have no carrier, whose addresses are not
// the PC's network: a container bridge without containers (172.17.0.1), an unplugged cable, an
// adapter switched off. Each case looks at a network namespace of its own, built here with those
// interfaces beside one working link; nothing outside it is touched. Needs root; skips otherwise.

#include "await_task.h"
#include "core/network_info/network_info_data_source_impl.h"
#include "core/network_info/network_interface_source.h"
#include "core/platform/interface_addresses.h"
#include "network_info_fakes.h"
#include "test_lan.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace {

const QString kWorking = QStringLiteral("10.77.0.5");

bool ip(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("ip %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()));
    return ok;
}

} // namespace

class TestInterfaceState : public QObject
{
    Q_OBJECT

    QString m_netns;

    bool build(QString *error)
    {
        const QString n = m_netns;
        auto in = [&n](const QString &command) {
            return QStringList{QStringLiteral("-n"), n} + command.split(QLatin1Char(' '));
        };
        // The working link comes first: a later eligible address would win without the filter.
        const QStringList commands = {
            QStringLiteral("link set lo up"),
            QStringLiteral("link add live0 type veth peer name live1"),
            QStringLiteral("addr add 10.77.0.5/24 dev live0"),
            QStringLiteral("link set live1 up"),
            QStringLiteral("link set live0 up"),
            // A bridge whose one port is down, as a container bridge without containers: up, no carrier.
            QStringLiteral("link add bridge0 type bridge"),
            QStringLiteral("link add port0 type veth peer name port1"),
            QStringLiteral("link set port0 master bridge0"),
            QStringLiteral("addr add 172.17.0.1/16 dev bridge0"),
            QStringLiteral("link set bridge0 up"),
            // A cable whose other end is gone: up, no carrier.
            QStringLiteral("link add cable0 type veth peer name cable1"),
            QStringLiteral("addr add 10.88.0.5/24 dev cable0"),
            QStringLiteral("link set cable0 up"),
            // Switched off.
            QStringLiteral("link add off0 type veth peer name off1"),
            QStringLiteral("addr add 10.99.0.5/24 dev off0"),
        };
        for (const QString &command : commands)
            if (!ip(in(command), error))
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        TESTLAN_REQUIRE();
        m_netns = QStringLiteral("lnxifs%1").arg(QCoreApplication::applicationPid());
        ip({QStringLiteral("netns"), QStringLiteral("delete"), m_netns}, nullptr);
        QString error;
        QVERIFY2(ip({QStringLiteral("netns"), QStringLiteral("add"), m_netns}, &error), qPrintable(error));
        QVERIFY2(build(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        if (!m_netns.isEmpty())
            ip({QStringLiteral("netns"), QStringLiteral("delete"), m_netns}, nullptr);
    }

    void listsOnlyRunningInterfaces()
    {
        NetnsScope scope(m_netns);
        QVERIFY(scope.ok());

        QStringList collected;
        for (const NetworkInterfaceEntry &interface : createPlatformInterfaceSource()->list(false))
            for (const NetworkAddressEntry &address : interface.addresses)
                if (!address.ipv6)
                    collected << address.text;
        QCOMPARE(collected, QStringList{kWorking});

        QStringList scanned;
        for (const InterfaceAddress &address : systemInterfaceAddresses())
            if (address.isIPv4 && !address.isLoopback)
                scanned << address.ip;
        QCOMPARE(scanned, QStringList{kWorking});
    }

    // A wired PC without Wi-Fi: the address, gateway and broadcast of the working link.
    void collectorTakesTheWorkingLink()
    {
        NetnsScope scope(m_netns);
        QVERIFY(scope.ok());
        NetworkInfoDataSourceImpl::Sources sources;
        sources.wifi = std::make_shared<FakeWifiInfo>();
        sources.interfaces = createPlatformInterfaceSource();
        sources.commands = std::make_shared<FakeCommandRunner>();
        sources.tools = NetworkInfoDataSourceImpl::ConsoleTools::Linux;
        sources.neighbourTablePath.clear(); // the machine's own table is not this test's business
        NetworkInfoDataSourceImpl source(sources);
        const NetworkData data = awaitTask(source.getNetworkData());
        QCOMPARE(data.ipAddress, std::optional<QString>(kWorking));
        QCOMPARE(data.gatewayAddress, std::optional<QString>(QStringLiteral("10.77.0.1")));
        QCOMPARE(data.broadcastAddress, std::optional<QString>(QStringLiteral("10.77.0.255")));
    }
};

QTEST_GUILESS_MAIN(TestInterfaceState)
#include "tst_interface_state.moc"
