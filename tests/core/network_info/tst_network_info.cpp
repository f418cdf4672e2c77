/*
 * Tests the ConsoleOutputParsers functions, NetworkInfoDataSourceImpl and
 * MoreInformationController against the fakes and against recorded outputs in the fixtures folder.
 * Parser cases feed fixture files or inline text straight to the parsing functions. Collection
 * cases build a Setup, fill the fake Wi-Fi record, interface list and command answers, and run
 * getNetworkData to completion with awaitTask. They then check both the returned NetworkData and
 * the exact sequence of command lines the runner was asked for. Controller cases check the changed
 * signal, the loading flag, a kept failure text, and a load that outlives dispose() or the
 * controller itself.
 */
#include "await_task.h"
#include "controllers/more_information_controller.h"
#include "core/network_info/console_output_parsers.h"
#include "core/network_info/network_info_data_source_impl.h"
#include "network_info_fakes.h"
#include "task_outcome.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace Parse = ConsoleOutputParsers;
using Tools = NetworkInfoDataSourceImpl::ConsoleTools;

namespace {

// Keys in FakeCommandRunner's form, program and arguments joined by '|'.
const QString kNetsh = QStringLiteral("netsh|wlan|show|interfaces");
const QString kCmd = QStringLiteral("cmd|/c|netsh|wlan|show|interfaces");
// The whole PowerShell pipeline is one argument, so the " | " with spaces belongs to that argument
// and not to the key's separators.
const QString kPowershell =
    QStringLiteral("powershell|-Command|Get-NetConnectionProfile | Select-Object -ExpandProperty Name");
const QString kArp = QStringLiteral("arp|-a");
const QString kNmcliWifi = QStringLiteral("nmcli|-t|-f|ACTIVE,SSID,BSSID|dev|wifi|list|--rescan|no");
const QString kNmcliConnections = QStringLiteral("nmcli|-t|-f|NAME,TYPE|connection|show|--active");
const QString kIwDev = QStringLiteral("iw|dev");
// wlp2s0 is the interface the iw_dev.txt fixture lists, so this link query only comes after iw dev
// has answered from that fixture.
const QString kIwLink = QStringLiteral("iw|dev|wlp2s0|link");
const QString kIpNeigh = QStringLiteral("ip|neigh|show|192.168.0.1");

QString fixturePath(const QString &name)
{
    // LANORIX_TEST_FIXTURES is a string literal, joined to the folder name at compile time.
    return QStringLiteral(LANORIX_TEST_FIXTURES "/network_info/") + name;
}

QString fixture(const QString &name)
{
    QFile file(fixturePath(name));
    // qFatal stops the whole run on a missing file, rather than letting a case compare its
    // expectation against empty text.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

NetworkAddressEntry v4(const QString &text)
{
    return {text, false, false, text.startsWith(QLatin1String("169.254."))};
}

NetworkAddressEntry v6(const QString &text)
{
    // Only the exact text "::1" counts as loopback, and the fe80 prefix check is case-sensitive.
    return {text, true, text == QLatin1String("::1"), text.startsWith(QLatin1String("fe80"))};
}

using Opt = std::optional<QString>;

// The fakes are held by shared_ptr, so a test keeps its own handles and can change the fakes after
// the source has been built from them, as controllerKeepsTheFailureText does.
struct Setup
{
    std::shared_ptr<FakeWifiInfo> wifi = std::make_shared<FakeWifiInfo>();
    std::shared_ptr<FakeInterfaceSource> interfaces = std::make_shared<FakeInterfaceSource>();
    std::shared_ptr<FakeCommandRunner> commands = std::make_shared<FakeCommandRunner>();

    std::shared_ptr<NetworkInfoDataSourceImpl> source(Tools tools, const QString &neighbourTable = QString())
    {
        NetworkInfoDataSourceImpl::Sources sources{wifi, interfaces, commands, tools, QString()};
        // An empty argument points the source at a path named "absent" under the fixtures folder,
        // so a collection never reads the machine's own neighbour table unless a case names a
        // fixture for it.
        sources.neighbourTablePath =
            neighbourTable.isEmpty() ? fixturePath(QStringLiteral("absent")) : neighbourTable;
        return std::make_shared<NetworkInfoDataSourceImpl>(sources);
    }

    // Windows is the default tool set; only the Linux cases pass Tools::Linux.
    NetworkData collect(Tools tools = Tools::Windows, const QString &neighbourTable = QString())
    {
        return awaitTask(source(tools, neighbourTable)->getNetworkData());
    }
};

// A Wi-Fi connection the component reports completely: nothing needs repairing.
NetworkData completeWifi()
{
    // Fields follow NetworkData's order: address, gateway, BSSID, broadcast, IPv6, name, mask,
    // which is the same order FakeWifiInfo's queries read them in.
    return {QStringLiteral("192.168.0.23"),      QStringLiteral("192.168.0.1"),
            QStringLiteral("3c:84:6a:12:34:56"), QStringLiteral("192.168.0.255"),
            QStringLiteral("2804:14c::23"),      QStringLiteral("Casa"),
            QStringLiteral("255.255.255.0")};
}

} // namespace

class NetworkInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- recorded outputs ----

    void netshOutputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Opt>("ssid");
        QTest::addColumn<Opt>("bssid");
        QTest::addColumn<Opt>("profile");

        QTest::newRow("english") << "netsh_en.txt" << Opt(QStringLiteral("Home Office 5G"))
                                 << Opt(QStringLiteral("3c:84:6a:12:34:56"))
                                 << Opt(QStringLiteral("Home Office 5G"));
        QTest::newRow("portuguese") << "netsh_pt.txt" << Opt(QString::fromUtf8("Casa da Vó"))
                                    << Opt(QStringLiteral("c8:3a:35:0a:1b:2c"))
                                    << Opt(QString::fromUtf8("Casa da Vó"));
        QTest::newRow("spanish") << "netsh_es.txt" << Opt(QStringLiteral("MiRed_2.4"))
                                 << Opt(QStringLiteral("f4:f2:6d:aa:bb:cc"))
                                 << Opt(QStringLiteral("MiRed_2.4"));
        // The fixture has a profile line but neither an SSID nor a BSSID line.
        QTest::newRow("profile only")
            << "netsh_pt_profile_only.txt" << Opt() << Opt() << Opt(QStringLiteral("Escritorio"));
        QTest::newRow("disconnected") << "netsh_en_disconnected.txt" << Opt() << Opt() << Opt();
    }

    void netshOutputs()
    {
        QFETCH(QString, file);
        QFETCH(Opt, ssid);
        QFETCH(Opt, bssid);
        QFETCH(Opt, profile);
        const QString output = fixture(file);
        // The fixtures must keep Windows CRLF line ends; a checkout that turned them into plain LF
        // would leave the parser's carriage-return handling untested.
        QVERIFY(output.contains(QStringLiteral("\r\n")));
        const Parse::NetshFields fields = Parse::netshInterfaces(output);
        QCOMPARE(fields.ssid, ssid);
        QCOMPARE(fields.bssid, bssid);
        QCOMPARE(fields.profile, profile);
    }

    // A carriage return ends a line as a line feed does: "." never crosses it, "$" matches before it.
    void carriageReturnEndsALine_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<Opt>("ssid");

        // Each row checks only the SSID the parser extracts from the inline text.
        QTest::newRow("crlf") << "  SSID : Casa\r\n  BSSID : aa:bb:cc:dd:ee:ff\r\n"
                              << Opt(QStringLiteral("Casa"));
        QTest::newRow("lone cr") << "  SSID : Casa\r  BSSID : aa:bb:cc:dd:ee:ff\r"
                                 << Opt(QStringLiteral("Casa"));
        // The value stops at the first carriage return, so "Ca\rsa" yields "Ca".
        QTest::newRow("cr inside the value") << "  SSID : Ca\rsa\r\n" << Opt(QStringLiteral("Ca"));
        // Nothing follows the colon, so the value is taken from the next line.
        QTest::newRow("empty value continues") << "  SSID :\r\n  Casa\r\n" << Opt(QStringLiteral("Casa"));
        // A value with no line end and no spaces around the colon still parses.
        QTest::newRow("no line end") << "SSID: Casa" << Opt(QStringLiteral("Casa"));
    }

    void carriageReturnEndsALine()
    {
        QFETCH(QString, output);
        QFETCH(Opt, ssid);
        QCOMPARE(Parse::netshInterfaces(output).ssid, ssid);
    }

    void bareNames_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<Opt>("name");
        // A single line without a colon is a name; a blank line or one with a colon is not.
        QTest::newRow("name and crlf") << "Casa\r\n" << Opt(QStringLiteral("Casa"));
        QTest::newRow("blank") << " \r\n" << Opt();
        QTest::newRow("has a colon") << "Name : Casa\r\n" << Opt();
    }

    void bareNames()
    {
        QFETCH(QString, output);
        QFETCH(Opt, name);
        QCOMPARE(Parse::bareName(output), name);
    }

    void neighbourTables_data()
    {
        // kind picks one of three parsers: arp -a output, ip neigh output, or the kernel's ARP
        // table file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("address");
        QTest::addColumn<Opt>("mac");

        const Opt gatewayMac(QStringLiteral("a4:2b:b0:11:22:33"));
        QTest::newRow("arp dashed") << "arp" << fixture(QStringLiteral("arp_a.txt")) << "192.168.0.1"
                                    << gatewayMac;
        // Looking up .1 must not match the .10 row just because its address starts the same way.
        QTest::newRow("arp not a prefix of .10")
            << "arp" << QStringLiteral("  192.168.0.10   10-20-30-40-50-60   dynamic\r\n") << "192.168.0.1"
            << Opt();
        // Dots in the address must match only literal dots, so a line whose separators are other
        // characters is not taken.
        QTest::newRow("arp dots escaped")
            << "arp" << QStringLiteral("  192x168x0x1   10-20-30-40-50-60   dynamic\r\n") << "192.168.0.1"
            << Opt();
        QTest::newRow("ip neigh") << "neigh" << fixture(QStringLiteral("ip_neigh.txt")) << "192.168.0.1"
                                  << gatewayMac;
        QTest::newRow("ip neigh failed")
            << "neigh" << fixture(QStringLiteral("ip_neigh_failed.txt")) << "192.168.0.1" << Opt();
        QTest::newRow("proc arp") << "proc" << fixture(QStringLiteral("proc_net_arp.txt")) << "192.168.0.1"
                                  << gatewayMac;
        // The same fixture that gives the gateway's MAC gives nothing for .10.
        QTest::newRow("proc arp incomplete")
            << "proc" << fixture(QStringLiteral("proc_net_arp.txt")) << "192.168.0.10" << Opt();
    }

    void neighbourTables()
    {
        QFETCH(QString, kind);
        QFETCH(QString, output);
        QFETCH(QString, address);
        QFETCH(Opt, mac);
        if (kind == QLatin1String("arp"))
            QCOMPARE(Parse::arpTableAddress(output, address), mac);
        else if (kind == QLatin1String("neigh"))
            QCOMPARE(Parse::ipNeighAddress(output, address), mac);
        else
            QCOMPARE(Parse::procNetArpAddress(output, address), mac);
    }

    void linuxWirelessOutputs()
    {
        const Parse::WirelessLink nmcli = Parse::nmcliActiveWifi(fixture(QStringLiteral("nmcli_wifi.txt")));
        // The name itself contains a colon, although colons also separate nmcli's terse fields,
        // and it must still come back whole.
        QCOMPARE(nmcli.name, Opt(QStringLiteral("Casa:Lab")));
        QCOMPARE(nmcli.bssid, Opt(QStringLiteral("a4:2b:b0:99:88:77")));
        QCOMPARE(Parse::nmcliActiveWifi(fixture(QStringLiteral("nmcli_wifi_none_active.txt"))).bssid, Opt());

        QCOMPARE(Parse::nmcliActiveConnectionName(fixture(QStringLiteral("nmcli_connections.txt"))),
                 Opt(QStringLiteral("Wired connection 1")));
        // A connection whose type is loopback is not taken as a name.
        QCOMPARE(Parse::nmcliActiveConnectionName(QStringLiteral("lo:loopback\n")), Opt());

        // The interface found here is the one that kIwLink queries.
        QCOMPARE(Parse::iwInterfaces(fixture(QStringLiteral("iw_dev.txt"))),
                 QStringList{QStringLiteral("wlp2s0")});
        const Parse::WirelessLink iw = Parse::iwLink(fixture(QStringLiteral("iw_link.txt")));
        QCOMPARE(iw.name, Opt(QStringLiteral("Casa Lab")));
        QCOMPARE(iw.bssid, Opt(QStringLiteral("a4:2b:b0:99:88:77")));
        // iw's "Not connected." output yields no name.
        QCOMPARE(Parse::iwLink(QStringLiteral("Not connected.\n")).name, Opt());
    }

    // ---- the collection ----

    void completeWifiNeedsNoRepair()
    {
        Setup s;
        s.wifi->values = completeWifi();
        // The interface list offers different addresses from the record's; the result must still
        // equal the record unchanged.
        s.interfaces->interfaces = {
            {QStringLiteral("eth0"), {v4(QStringLiteral("10.0.0.5")), v6(QStringLiteral("2001:db8::5"))}}};
        QCOMPARE(s.collect(), completeWifi());
        // A complete record starts no command at all.
        QVERIFY(s.commands->calls.isEmpty());
    }

    void ipv4FromInterfaces_data()
    {
        // One interface per address, in the listed order.
        QTest::addColumn<QStringList>("addresses"); // one interface each
        QTest::addColumn<Opt>("ip");
        QTest::addColumn<Opt>("gateway");
        QTest::addColumn<Opt>("broadcast");
        QTest::addColumn<Opt>("mask");

        QTest::newRow("cable only") << QStringList{QStringLiteral("10.0.0.5")}
                                    << Opt(QStringLiteral("10.0.0.5")) << Opt(QStringLiteral("10.0.0.1"))
                                    << Opt(QStringLiteral("10.0.0.255"))
                                    << Opt(QStringLiteral("255.255.255.0"));
        // A 192.168 address wins over a 10.x address listed before it.
        QTest::newRow("preferred later")
            << QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20")}
            << Opt(QStringLiteral("192.168.1.20")) << Opt(QStringLiteral("192.168.1.1"))
            << Opt(QStringLiteral("192.168.1.255")) << Opt(QStringLiteral("255.255.255.0"));
        // With no 192.168 address present, the later of the two addresses is the one taken.
        QTest::newRow("last eligible")
            << QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("172.16.0.9")}
            << Opt(QStringLiteral("172.16.0.9")) << Opt(QStringLiteral("172.16.0.1"))
            << Opt(QStringLiteral("172.16.0.255")) << Opt(QStringLiteral("255.255.255.0"));
        QTest::newRow("preferred first stops")
            << QStringList{QStringLiteral("192.168.100.4"), QStringLiteral("10.0.0.5")}
            << Opt(QStringLiteral("192.168.100.4")) << Opt(QStringLiteral("192.168.100.1"))
            << Opt(QStringLiteral("192.168.100.255")) << Opt(QStringLiteral("255.255.255.0"));
        // The only address is not taken, so address, broadcast and mask stay empty while the
        // component's gateway is kept.
        QTest::newRow("host-only adapter alone") << QStringList{QStringLiteral("192.168.56.1")} << Opt()
                                                 << Opt(QStringLiteral("192.168.0.1")) << Opt() << Opt();
        QTest::newRow("link-local and ipv6 skipped")
            << QStringList{QStringLiteral("169.254.3.4"), QStringLiteral("2001:db8::7"),
                           QStringLiteral("10.1.2.3")}
            << Opt(QStringLiteral("10.1.2.3")) << Opt(QStringLiteral("10.1.2.1"))
            << Opt(QStringLiteral("10.1.2.255")) << Opt(QStringLiteral("255.255.255.0"));
    }

    void ipv4FromInterfaces()
    {
        QFETCH(QStringList, addresses);
        QFETCH(Opt, ip);
        QFETCH(Opt, gateway);
        QFETCH(Opt, broadcast);
        QFETCH(Opt, mask);

        Setup s;
        // A cable connection: the component knows only a gateway from elsewhere.
        s.wifi->values.gatewayAddress = QStringLiteral("192.168.0.1");
        s.wifi->values.wifiName = QStringLiteral("Casa");
        s.wifi->values.bssid = QStringLiteral("3c:84:6a:12:34:56");
        for (const QString &a : addresses)
            s.interfaces->interfaces.append({a, {a.contains(QLatin1Char(':')) ? v6(a) : v4(a)}});
        const NetworkData data = s.collect();
        QCOMPARE(data.ipAddress, ip);
        QCOMPARE(data.gatewayAddress, gateway);
        QCOMPARE(data.broadcastAddress, broadcast);
        QCOMPARE(data.subnetMask, mask);
    }

    void ipv6FromInterfaces_data()
    {
        QTest::addColumn<QList<QStringList>>("interfaces");
        QTest::addColumn<Opt>("fromWifi");
        QTest::addColumn<Opt>("ipv6");

        QTest::newRow("only link-local: first found")
            << QList<QStringList>{{QStringLiteral("fe80::1")}, {QStringLiteral("fe80::2")}} << Opt()
            << Opt(QStringLiteral("fe80::1"));
        // A global address on a later interface beats the earlier link-local one; within that
        // interface the first global address is taken (::9, not ::10), and the third interface is
        // never used.
        QTest::newRow("global on a later interface wins")
            << QList<QStringList>{{QStringLiteral("fe80::1")},
                                  {QStringLiteral("2804:14c::9"), QStringLiteral("2804:14c::10")},
                                  {QStringLiteral("2001:db8::3")}}
            << Opt() << Opt(QStringLiteral("2804:14c::9"));
        // Within one interface a global address is taken even though a link-local one follows it.
        QTest::newRow("global before link-local in one interface")
            << QList<QStringList>{{QStringLiteral("2001:db8::3"), QStringLiteral("fe80::1")}} << Opt()
            << Opt(QStringLiteral("2001:db8::3"));
        // ::1 is dropped by the fake source as loopback, so no IPv6 address is left to report.
        QTest::newRow("loopback never") << QList<QStringList>{{QStringLiteral("::1")}} << Opt() << Opt();
        QTest::newRow("empty from wifi is missing") << QList<QStringList>{{QStringLiteral("fe80::1")}}
                                                    << Opt(QString()) << Opt(QStringLiteral("fe80::1"));
        // A value from the component is kept even when an interface offers another global address.
        QTest::newRow("wifi value kept")
            << QList<QStringList>{{QStringLiteral("2001:db8::3")}} << Opt(QStringLiteral("2804:14c::23"))
            << Opt(QStringLiteral("2804:14c::23"));
    }

    void ipv6FromInterfaces()
    {
        QFETCH(QList<QStringList>, interfaces);
        QFETCH(Opt, fromWifi);
        QFETCH(Opt, ipv6);

        Setup s;
        s.wifi->values = completeWifi();
        s.wifi->values.ipv6Address = fromWifi;
        int n = 0;
        for (const QStringList &addresses : interfaces) {
            // Interfaces are named if0, if1 and so on in list order.
            NetworkInterfaceEntry entry{QStringLiteral("if%1").arg(n++), {}};
            for (const QString &a : addresses)
                entry.addresses.append(v6(a));
            s.interfaces->interfaces.append(entry);
        }
        QCOMPARE(s.collect().ipv6Address, ipv6);
    }

    void windowsCommands_data()
    {
        QTest::addColumn<Opt>("wifiName");
        QTest::addColumn<Opt>("wifiBssid");
        QTest::addColumn<QList<QStringList>>("answers"); // command, exit code, fixture or text
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<Opt>("name");
        QTest::addColumn<Opt>("bssid");

        const Opt ok(QStringLiteral("3c:84:6a:12:34:56"));
        const Opt gatewayMac(QStringLiteral("a4:2b:b0:11:22:33"));
        // A known name and BSSID need no command.
        QTest::newRow("complete: no commands") << Opt(QStringLiteral("Casa")) << ok << QList<QStringList>{}
                                               << QStringList{} << Opt(QStringLiteral("Casa")) << ok;
        // Both expected values come from netsh_es.txt, so this name, in any letter case, sends the
        // collection to netsh, and netsh's BSSID replaces the component's.
        QTest::newRow("unknown name, any case")
            << Opt(QStringLiteral("<UnKnown ssid>")) << ok
            << QList<QStringList>{{kNetsh, QStringLiteral("0"), QStringLiteral("@netsh_es.txt")}}
            << QStringList{kNetsh} << Opt(QStringLiteral("MiRed_2.4"))
            << Opt(QStringLiteral("f4:f2:6d:aa:bb:cc"));
        // Exit code 1 from netsh makes the same query run again through cmd /c, whose output
        // supplies both values.
        QTest::newRow("netsh fails, cmd answers")
            << Opt() << Opt()
            << QList<QStringList>{{kNetsh, QStringLiteral("1"), QString()},
                                  {kCmd, QStringLiteral("0"), QStringLiteral("@netsh_pt.txt")}}
            << QStringList{kNetsh, kCmd} << Opt(QString::fromUtf8("Casa da Vó"))
            << Opt(QStringLiteral("c8:3a:35:0a:1b:2c"));
        // After netsh and cmd both fail, the PowerShell output gives the name, and the arp table
        // gives the gateway's MAC as the BSSID.
        QTest::newRow("profile command prints a bare name")
            << Opt() << Opt(QStringLiteral("00:00:00:00:00:00"))
            << QList<QStringList>{{kNetsh, QStringLiteral("1"), QString()},
                                  {kCmd, QStringLiteral("1"), QString()},
                                  {kPowershell, QStringLiteral("0"), QStringLiteral("Casa\r\n")},
                                  {kArp, QStringLiteral("0"), QStringLiteral("@arp_a.txt")}}
            << QStringList{kNetsh, kCmd, kPowershell, kArp} << Opt(QStringLiteral("Casa")) << gatewayMac;
        // Without an SSID line the profile line gives the name, and the component's BSSID is kept.
        QTest::newRow("profile line when no SSID line")
            << Opt() << ok
            << QList<QStringList>{{kNetsh, QStringLiteral("0"), QStringLiteral("@netsh_pt_profile_only.txt")}}
            << QStringList{kNetsh} << Opt(QStringLiteral("Escritorio")) << ok;
        // A known name is not replaced by the profile line; the missing BSSID is then taken from
        // the arp table as the gateway's MAC.
        QTest::newRow("profile line not used when a name is known")
            << Opt(QStringLiteral("Casa")) << Opt()
            << QList<QStringList>{{kNetsh, QStringLiteral("0"), QStringLiteral("@netsh_pt_profile_only.txt")},
                                  {kArp, QStringLiteral("0"), QStringLiteral("@arp_a.txt")}}
            << QStringList{kNetsh, kArp} << Opt(QStringLiteral("Casa")) << gatewayMac;
        QTest::newRow("zero bssid, arp gives the gateway's")
            << Opt(QStringLiteral("Casa")) << Opt(QStringLiteral("00:00:00:00:00:00"))
            << QList<QStringList>{{kNetsh, QStringLiteral("0"), QStringLiteral("@netsh_en_disconnected.txt")},
                                  {kArp, QStringLiteral("0"), QStringLiteral("@arp_a.txt")}}
            << QStringList{kNetsh, kArp} << Opt(QStringLiteral("Casa")) << gatewayMac;
        // No answers are recorded, so every command fails; all four are still tried, in order, and
        // name and BSSID stay empty.
        QTest::newRow("nothing can be started")
            << Opt() << Opt() << QList<QStringList>{} << QStringList{kNetsh, kCmd, kPowershell, kArp} << Opt()
            << Opt();
    }

    void windowsCommands()
    {
        QFETCH(Opt, wifiName);
        QFETCH(Opt, wifiBssid);
        QFETCH(QList<QStringList>, answers);
        QFETCH(QStringList, expectedCalls);
        QFETCH(Opt, name);
        QFETCH(Opt, bssid);

        Setup s;
        s.wifi->values = completeWifi();
        s.wifi->values.wifiName = wifiName;
        s.wifi->values.bssid = wifiBssid;
        for (const QStringList &answer : answers) {
            // An answer starting with '@' names a fixture file to load; anything else is used as
            // the output text itself.
            const QString output =
                answer[2].startsWith(QLatin1Char('@')) ? fixture(answer[2].mid(1)) : answer[2];
            s.commands->add(answer[0], answer[1].toInt(), output);
        }
        const NetworkData data = s.collect(Tools::Windows);
        // The exact call list is compared, so an extra, missing or reordered command fails the
        // case.
        QCOMPARE(s.commands->calls, expectedCalls);
        QCOMPARE(data.wifiName, name);
        QCOMPARE(data.bssid, bssid);
        // The gateway must come through the command path unchanged.
        QCOMPARE(data.gatewayAddress, completeWifi().gatewayAddress);
    }

    void linuxCommands_data()
    {
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<bool>("useProcArp");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<Opt>("name");
        QTest::addColumn<Opt>("bssid");

        const Opt accessPoint(QStringLiteral("a4:2b:b0:99:88:77"));
        const Opt gatewayMac(QStringLiteral("a4:2b:b0:11:22:33"));
        // NetworkManager's answer supplies both values, so no other command runs.
        QTest::newRow("networkmanager")
            << QList<QStringList>{{kNmcliWifi, QStringLiteral("0"), QStringLiteral("@nmcli_wifi.txt")}}
            << false << QStringList{kNmcliWifi} << Opt(QStringLiteral("Casa:Lab")) << accessPoint;
        // nmcli gets no answer, so iw dev runs next, and then the link query on the interface it
        // lists.
        QTest::newRow("iw without networkmanager")
            << QList<QStringList>{{kIwDev, QStringLiteral("0"), QStringLiteral("@iw_dev.txt")},
                                  {kIwLink, QStringLiteral("0"), QStringLiteral("@iw_link.txt")}}
            << false << QStringList{kNmcliWifi, kIwDev, kIwLink} << Opt(QStringLiteral("Casa Lab"))
            << accessPoint;
        // With no active Wi-Fi and no iw answer, the active connection's name is used, and the
        // gateway's neighbour entry gives the BSSID.
        QTest::newRow("cable: connection name and neighbour")
            << QList<QStringList>{{kNmcliWifi, QStringLiteral("0"),
                                   QStringLiteral("@nmcli_wifi_none_active.txt")},
                                  {kNmcliConnections, QStringLiteral("0"),
                                   QStringLiteral("@nmcli_connections.txt")},
                                  {kIpNeigh, QStringLiteral("0"), QStringLiteral("@ip_neigh.txt")}}
            << false << QStringList{kNmcliWifi, kIwDev, kNmcliConnections, kIpNeigh}
            << Opt(QStringLiteral("Wired connection 1")) << gatewayMac;
        // ip neigh yields no MAC, so the kernel table fixture supplies the gateway's MAC; the name
        // stays empty because no name command is answered.
        QTest::newRow("neighbour entry failed: kernel table")
            << QList<QStringList>{{kIpNeigh, QStringLiteral("0"), QStringLiteral("@ip_neigh_failed.txt")}}
            << true << QStringList{kNmcliWifi, kIwDev, kNmcliConnections, kIpNeigh} << Opt() << gatewayMac;
    }

    void linuxCommands()
    {
        QFETCH(QList<QStringList>, answers);
        QFETCH(bool, useProcArp);
        QFETCH(QStringList, expectedCalls);
        QFETCH(Opt, name);
        QFETCH(Opt, bssid);

        Setup s;
        s.wifi->values = completeWifi();
        // Clearing name and BSSID is what makes the Linux commands run at all.
        s.wifi->values.wifiName.reset();
        s.wifi->values.bssid.reset();
        for (const QStringList &answer : answers)
            s.commands->add(answer[0], answer[1].toInt(),
                            answer[2].startsWith(QLatin1Char('@')) ? fixture(answer[2].mid(1)) : answer[2]);
        const NetworkData data =
            s.collect(Tools::Linux, useProcArp ? fixturePath(QStringLiteral("proc_net_arp.txt")) : QString());
        QCOMPARE(s.commands->calls, expectedCalls);
        QCOMPARE(data.wifiName, name);
        QCOMPARE(data.bssid, bssid);
    }

    // A gateway that is not a plain IPv4 address never becomes a command argument.
    void linuxGatewayArgumentIsChecked()
    {
        Setup s;
        s.wifi->values = completeWifi();
        s.wifi->values.bssid.reset();
        // Starting with '-', this text would be read by ip as an option. The BSSID is cleared so
        // that the neighbour lookup, which takes the gateway as its argument, is otherwise
        // reached.
        s.wifi->values.gatewayAddress = QStringLiteral("-force");
        s.collect(Tools::Linux);
        for (const QString &call : std::as_const(s.commands->calls))
            QVERIFY2(!call.startsWith(QLatin1String("ip|")), qPrintable(call));
    }

    void failingEnumerationIsLogged()
    {
        Setup s;
        s.wifi->values = completeWifi();
        s.wifi->values.ipAddress.reset();
        s.wifi->values.ipv6Address.reset();
        // Each interface pass throws, and each must log its own message: one while finding the
        // IPv4 address, one while finding the IPv6 address.
        s.interfaces->fail = true;
        QTest::ignoreMessage(QtDebugMsg, "Error getting interfaces: boom");
        QTest::ignoreMessage(QtDebugMsg, "Error detecting IPv6: boom");
        const NetworkData data = s.collect();
        QCOMPARE(data.ipAddress, Opt());
        // The failure leaves the address empty but does not touch the gateway that the component
        // reported.
        QCOMPARE(data.gatewayAddress, completeWifi().gatewayAddress);
    }

    // The real list on this PC: loopback never, link-local only when asked for.
    void platformInterfaceList()
    {
        // Runs against this machine's real interfaces, so the checks hold whatever addresses it
        // has: no loopback, no link-local unless asked for, and no zone suffix after '%'.
        const std::unique_ptr<NetworkInterfaceSource> source = createPlatformInterfaceSource();
        const QList<NetworkInterfaceEntry> plain = source->list(false);
        const QList<NetworkInterfaceEntry> withLinkLocal = source->list(true);
        int plainCount = 0;
        for (const NetworkInterfaceEntry &interface : plain) {
            for (const NetworkAddressEntry &address : interface.addresses) {
                ++plainCount;
                QVERIFY2(!address.loopback && !address.linkLocal, qPrintable(address.text));
                QVERIFY2(address.text != QLatin1String("127.0.0.1") && address.text != QLatin1String("::1"),
                         qPrintable(address.text));
                QVERIFY2(!address.text.contains(QLatin1Char('%')), qPrintable(address.text));
            }
        }
        int linkLocalCount = 0;
        int allCount = 0;
        for (const NetworkInterfaceEntry &interface : withLinkLocal) {
            for (const NetworkAddressEntry &address : interface.addresses) {
                ++allCount;
                linkLocalCount += address.linkLocal ? 1 : 0;
                QVERIFY2(!address.loopback, qPrintable(address.text));
            }
        }
        // The larger list must be the plain one plus its link-local addresses; this holds only if
        // the interfaces do not change between the two calls.
        QCOMPARE(allCount, plainCount + linkLocalCount);
    }

    // ---- the controller ----

    void controllerLoads()
    {
        Setup s;
        s.wifi->values = completeWifi();
        MoreInformationController controller(s.source(Tools::Windows));
        QSignalSpy spy(&controller, &MoreInformationController::changed);
        QList<bool> loading;
        connect(&controller, &MoreInformationController::changed, this,
                [&] { loading.append(controller.isLoading()); });
        awaitTask(controller.loadNetworkInfo());
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(controller.networkData(), std::optional<NetworkData>(completeWifi()));
        QCOMPARE(controller.error(), Opt());
    }

    void controllerKeepsTheFailureText()
    {
        Setup s;
        s.wifi->values = completeWifi();
        MoreInformationController controller(s.source(Tools::Windows));
        awaitTask(controller.loadNetworkInfo());

        // Failure is switched on only after one successful load, so the second load fails while
        // earlier data exists.
        s.wifi->fail = true;
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(
                            QStringLiteral("^Error loading network information: LOCATION_SERVICE_DISABLED")));
        awaitTask(controller.loadNetworkInfo());
        QVERIFY(!controller.isLoading());
        QVERIFY(controller.error().has_value());
        // The stored error text carries the exception's message.
        QVERIFY(controller.error()->contains(QStringLiteral("LOCATION_SERVICE_DISABLED")));
        QCOMPARE(controller.networkData(),
                 std::optional<NetworkData>(completeWifi())); // the earlier result stays
        // The record is complete, so neither load ran a command.
        QVERIFY(s.commands->calls.isEmpty());
    }

    void disposedControllerStaysQuiet()
    {
        Setup s;
        s.wifi->values = completeWifi();
        // The 5 ms delay suspends the collection, so loadNetworkInfo returns while the data is
        // still pending.
        s.wifi->delay = std::chrono::milliseconds(5);
        MoreInformationController controller(s.source(Tools::Windows));
        QSignalSpy spy(&controller, &MoreInformationController::changed);
        QCoro::Task<> load = controller.loadNetworkInfo();
        // The first changed signal has already been emitted before the first suspension.
        QCOMPARE(spy.size(), 1);
        controller.dispose();
        // This spy counts only signals emitted after dispose(); none may come, yet the finished
        // result is still stored, as the last comparison shows.
        QSignalSpy after(&controller, &MoreInformationController::changed);
        awaitTask(std::move(load));
        QCOMPARE(after.size(), 0);
        QCOMPARE(controller.networkData(), std::optional<NetworkData>(completeWifi()));
    }

    void controllerDeletedDuringCollection()
    {
        Setup s;
        s.wifi->values = completeWifi();
        s.wifi->delay = std::chrono::milliseconds(5);
        // Created on the heap so it can be deleted while the load is suspended in the fake's
        // delay.
        auto *controller = new MoreInformationController(s.source(Tools::Windows));
        QCoro::Task<> load = controller->loadNetworkInfo();
        delete controller;
        awaitTask(std::move(load)); // must end without touching the deleted controller
    }
};

QTEST_GUILESS_MAIN(NetworkInfoTest)
#include "tst_network_info.moc"
