/*
 * Collects the network details in a fixed order. The Wi-Fi component answers first; then gaps are
 * filled from the interface list (IPv4), from console tools (name and access point, then the
 * gateway's MAC), and from the interface list again (IPv6). Each repair step writes into the same
 * NetworkData and runs only when its field is still missing. Command lines are either fixed
 * statics or built from text that passed isIpv4 or isInterfaceName. The repair steps catch and log
 * std::exception, while an exception from a Wi-Fi query leaves the coroutine.
 */
#include "core/network_info/network_info_data_source_impl.h"

#include "core/network_info/console_output_parsers.h"
#include "core/network_info/network_interface_source.h"
#include "core/platform/command_runner.h"
#include "core/platform/wifi_info.h"

#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

#include <exception>

namespace Parse = ConsoleOutputParsers;

namespace {

// This placeholder address counts as no access point, so the console and neighbour-table fallbacks
// still run when the component reports it.
const QString kNoBssid = QStringLiteral("00:00:00:00:00:00");

// Absent and empty both count as missing, so a component that answers "" still triggers the
// fallbacks.
bool missing(const std::optional<QString> &value)
{
    return !value || value->isEmpty();
}

bool missingBssid(const std::optional<QString> &bssid)
{
    return missing(bssid) || *bssid == kNoBssid;
}

// Prefixes at which the IPv4 search stops early. An address outside them is kept only until a
// later address replaces it.
bool hasPreferredPrefix(const QString &address)
{
    static const char *const prefixes[] = {"192.168.0.", "192.168.1.", "192.168.15.", "192.168.100."};
    for (const char *prefix : prefixes) {
        if (address.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Only a plain IPv4 address may become a command argument: nothing that a tool could read as an option.
bool isIpv4(const QString &text)
{
    // The printed form must equal the input, so any spelling the parser accepts but would rewrite
    // is refused. Only canonical dotted-decimal text passes.
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == text;
}

// Interface names from a tool's output become arguments too.
bool isInterfaceName(const QString &text)
{
    // Allows 1 to 32 characters from letters, digits and _ . @ -. The extra leading-dash test
    // keeps a name such as "-x" from being read as an option.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.@-]{1,32}$"));
    return name.match(text).hasMatch() && !text.startsWith(QLatin1Char('-'));
}

// The fixed command lines, built outside the coroutines (CONTRIBUTING.md, coroutines).
struct CommandLine
{
    QString program;
    QStringList arguments;
};

// Converts Latin-1 literals into a CommandLine. The static accessors below build their line once
// on first use and hand out a reference to it.
CommandLine commandLine(const char *program, std::initializer_list<const char *> arguments)
{
    CommandLine line{QString::fromLatin1(program), {}};
    for (const char *argument : arguments)
        line.arguments.append(QString::fromLatin1(argument));
    return line;
}

const CommandLine &netsh()
{
    static const CommandLine line = commandLine("netsh", {"wlan", "show", "interfaces"});
    return line;
}

// The same netsh query run through cmd; it is tried only when the direct call exits non-zero.
const CommandLine &cmdNetsh()
{
    static const CommandLine line = commandLine("cmd", {"/c", "netsh", "wlan", "show", "interfaces"});
    return line;
}

// One argument: the runner quotes it whole, so the pipe reaches PowerShell and no shell.
const CommandLine &profileName()
{
    static const CommandLine line = commandLine(
        "powershell", {"-Command", "Get-NetConnectionProfile | Select-Object -ExpandProperty Name"});
    return line;
}

const CommandLine &arpTable()
{
    static const CommandLine line = commandLine("arp", {"-a"});
    return line;
}

const CommandLine &nmcliWifi()
{
    // Terse values are not translated; no rescan, so the answer is immediate.
    static const CommandLine line =
        commandLine("nmcli", {"-t", "-f", "ACTIVE,SSID,BSSID", "dev", "wifi", "list", "--rescan", "no"});
    return line;
}

const CommandLine &nmcliConnections()
{
    static const CommandLine line =
        commandLine("nmcli", {"-t", "-f", "NAME,TYPE", "connection", "show", "--active"});
    return line;
}

const CommandLine &iwDevices()
{
    static const CommandLine line = commandLine("iw", {"dev"});
    return line;
}

// Yields "iw dev <interface> link", with the interface as one argument of its own. The only caller
// passes names already accepted by isInterfaceName.
CommandLine iwLinkOf(const QString &interface)
{
    CommandLine line = commandLine("iw", {"dev"});
    line.arguments << interface << QStringLiteral("link");
    return line;
}

// Yields "ip neigh show <address>", used only after isIpv4 has accepted the address.
CommandLine neighbourOf(const QString &address)
{
    CommandLine line = commandLine("ip", {"neigh", "show"});
    line.arguments << address;
    return line;
}

QCoro::Task<CommandResult> run(CommandRunner &runner, const CommandLine &line)
{
    return runner.run(line.program, line.arguments);
}

// Writes an exception's message unquoted to the debug log, so a failed repair step costs only that
// step.
void logText(const char *what)
{
    qDebug().noquote() << QString::fromUtf8(what);
}

} // namespace

// Chosen at compile time and used as the Sources default. Setting Sources::tools selects the other
// parser path regardless of the build platform.
NetworkInfoDataSourceImpl::ConsoleTools NetworkInfoDataSourceImpl::platformConsoleTools()
{
#ifdef Q_OS_WIN
    return ConsoleTools::Windows;
#else
    return ConsoleTools::Linux;
#endif
}

NetworkInfoDataSourceImpl::NetworkInfoDataSourceImpl(Sources sources) : m_sources(std::move(sources)) {}

QCoro::Task<NetworkData> NetworkInfoDataSourceImpl::getNetworkData()
{
    NetworkData data;
    // One query after the other; a failure of the component fails the whole collection.
    WifiInfo &wifi = *m_sources.wifi;
    data.ipAddress = co_await wifi.wifiIP();
    data.gatewayAddress = co_await wifi.wifiGatewayIP();
    data.bssid = co_await wifi.wifiBSSID();
    data.broadcastAddress = co_await wifi.wifiBroadcast();
    data.ipv6Address = co_await wifi.wifiIPv6();
    data.wifiName = co_await wifi.wifiName();
    data.subnetMask = co_await wifi.wifiSubmask();

    // Only an absent IPv4 (nullopt, not "") starts the interface scan. That scan may also
    // overwrite the gateway, broadcast and mask.
    if (!data.ipAddress)
        _ipv4FromInterfaces(data);

    // A name containing "unknown" in any letter case counts as missing too. For example, "Unknown"
    // lowercases to "unknown", so the console tools are asked.
    const bool nameMissing =
        missing(data.wifiName) || data.wifiName->toLower().contains(QLatin1String("unknown"));
    if (nameMissing || missingBssid(data.bssid)) {
        // A failure here is logged, and the details gathered so far are still returned.
        try {
            co_await _nameAndBssidFromConsole(data);
        } catch (const std::exception &e) {
            logText(e.what());
        }
    }

    // Uses missing(), so an empty IPv6 text from the component also starts the search.
    if (missing(data.ipv6Address))
        _ipv6FromInterfaces(data);

    co_return data;
}

void NetworkInfoDataSourceImpl::_ipv4FromInterfaces(NetworkData &data)
{
    try {
        // Passing false leaves link-local addresses out of the list.
        const QList<NetworkInterfaceEntry> interfaces = m_sources.interfaces->list(false);
        for (const NetworkInterfaceEntry &interface : interfaces) {
            for (const NetworkAddressEntry &address : interface.addresses) {
                // 192.168.56.0/24 is the usual host-only adapter of virtual machines.
                if (address.ipv6 || address.loopback || address.text.startsWith(QLatin1String("192.168.56.")))
                    continue;
                data.ipAddress = address.text;
                QStringList parts = address.text.split(QLatin1Char('.'));
                if (parts.size() == 4) {
                    parts[3] = QStringLiteral("1");
                    data.gatewayAddress = parts.join(QLatin1Char('.'));
                    parts[3] = QStringLiteral("255");
                    data.broadcastAddress = parts.join(QLatin1Char('.'));
                    data.subnetMask = QStringLiteral("255.255.255.0");
                }
                if (hasPreferredPrefix(address.text))
                    return;
            }
            if (data.ipAddress && hasPreferredPrefix(*data.ipAddress))
                return;
        }
    } catch (const std::exception &e) {
        // An exception from list() ends the scan, and anything already written into data is kept.
        qDebug().noquote() << QStringLiteral("Error getting interfaces: ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<> NetworkInfoDataSourceImpl::_nameAndBssidFromConsole(NetworkData &data)
{
    if (m_sources.tools == ConsoleTools::Windows)
        co_await _windowsWireless(data);
    else
        co_await _linuxWireless(data);

    // Runs only when the console tools found no access point and a gateway is known. A found MAC
    // then replaces the BSSID.
    if (missingBssid(data.bssid) && data.gatewayAddress) {
        try {
            co_await _gatewayHardwareAddress(data);
        } catch (const std::exception &e) {
            logText(e.what());
        }
    }
}

QCoro::Task<> NetworkInfoDataSourceImpl::_windowsWireless(NetworkData &data)
{
    CommandRunner &commands = *m_sources.commands;
    // Up to three attempts, each made only after the previous one exited non-zero; the PowerShell
    // attempt prints only a profile name.
    CommandResult result = co_await run(commands, netsh());
    if (result.exitCode != 0)
        result = co_await run(commands, cmdNetsh());
    if (result.exitCode != 0)
        result = co_await run(commands, profileName());
    if (result.exitCode != 0)
        co_return;

    // Output that parses as a bare name becomes the network name, and the netsh fields are then
    // not read.
    if (const std::optional<QString> name = Parse::bareName(result.stdOut)) {
        data.wifiName = name;
        co_return;
    }
    const Parse::NetshFields fields = Parse::netshInterfaces(result.stdOut);
    if (fields.ssid)
        data.wifiName = fields.ssid;
    if (fields.bssid)
        data.bssid = fields.bssid;
    // The profile name fills in only when neither the component nor the SSID field gave a name.
    if (missing(data.wifiName) && fields.profile)
        data.wifiName = fields.profile;
}

QCoro::Task<> NetworkInfoDataSourceImpl::_linuxWireless(NetworkData &data)
{
    CommandRunner &commands = *m_sources.commands;
    Parse::WirelessLink link;
    // A failed nmcli (not installed, or exit -1) leaves link empty, so the iw search below runs.
    const CommandResult nmcli = co_await run(commands, nmcliWifi());
    if (nmcli.exitCode == 0)
        link = Parse::nmcliActiveWifi(nmcli.stdOut);

    if (!link.name && !link.bssid) {
        // Without NetworkManager: ask the wireless layer directly.
        const CommandResult devices = co_await run(commands, iwDevices());
        if (devices.exitCode == 0) {
            // Each valid interface is queried in turn, and a later successful query replaces the
            // earlier link. The loop stops at the first interface whose link has a BSSID.
            for (const QString &interface : Parse::iwInterfaces(devices.stdOut)) {
                if (!isInterfaceName(interface))
                    continue;
                const CommandResult linkResult = co_await run(commands, iwLinkOf(interface));
                if (linkResult.exitCode == 0)
                    link = Parse::iwLink(linkResult.stdOut);
                if (link.bssid)
                    break;
            }
        }
    }

    if (link.name)
        data.wifiName = link.name;
    if (link.bssid)
        data.bssid = link.bssid;

    // Runs only when both tools left the name missing, so an active wired connection can still
    // supply one.
    if (missing(data.wifiName)) {
        // No Wi-Fi: the active connection's name, as the profile name serves on a cable.
        const CommandResult connections = co_await run(commands, nmcliConnections());
        if (connections.exitCode == 0) {
            if (const std::optional<QString> name = Parse::nmcliActiveConnectionName(connections.stdOut))
                data.wifiName = name;
        }
    }
}

QCoro::Task<> NetworkInfoDataSourceImpl::_gatewayHardwareAddress(NetworkData &data)
{
    // Copied before the first co_await; the caller has already checked that a gateway is set.
    const QString gateway = *data.gatewayAddress;
    std::optional<QString> mac;
    if (m_sources.tools == ConsoleTools::Windows) {
        // On Windows the ARP output is parsed whatever the exit code; a failed run gives empty
        // output.
        const CommandResult arp = co_await run(*m_sources.commands, arpTable());
        mac = Parse::arpTableAddress(arp.stdOut, gateway);
    } else if (isIpv4(gateway)) {
        const CommandResult neigh = co_await run(*m_sources.commands, neighbourOf(gateway));
        if (neigh.exitCode == 0)
            mac = Parse::ipNeighAddress(neigh.stdOut, gateway);
        // Falls back to reading the neighbour table file when ip neigh failed or had no entry for
        // the gateway.
        if (!mac) {
            QFile table(m_sources.neighbourTablePath);
            if (table.open(QIODevice::ReadOnly))
                mac = Parse::procNetArpAddress(QString::fromLatin1(table.readAll()), gateway);
        }
    }
    // Only a found MAC overwrites; a failed lookup keeps the previous BSSID, which may still be
    // the placeholder.
    if (mac)
        data.bssid = mac;
}

void NetworkInfoDataSourceImpl::_ipv6FromInterfaces(NetworkData &data)
{
    try {
        // Starts from the component's value, which may be "". Because missing() treats that as
        // empty, any found address can replace it.
        std::optional<QString> candidate = data.ipv6Address;
        // Passing true includes link-local addresses, so one can be kept as a last resort.
        const QList<NetworkInterfaceEntry> interfaces = m_sources.interfaces->list(true);
        for (const NetworkInterfaceEntry &interface : interfaces) {
            for (const NetworkAddressEntry &address : interface.addresses) {
                if (!address.ipv6 || address.loopback)
                    continue;
                // A link-local address is taken only while nothing is held, whereas a global
                // address always replaces the candidate and ends that interface's addresses. For
                // example, fe80::1 then 2001:db8::5 ends with 2001:db8::5.
                if (missing(candidate) || !address.linkLocal)
                    candidate = address.text;
                if (!address.linkLocal)
                    break;
            }
            // The interface search stops once the candidate does not start with "fe80". A
            // link-local candidate lets later interfaces offer a global address.
            if (!missing(candidate) && !candidate->startsWith(QLatin1String("fe80")))
                break;
        }
        // Written back even when unchanged, whether absent or empty.
        data.ipv6Address = candidate;
    } catch (const std::exception &e) {
        // An exception from list() leaves ipv6Address as it was.
        qDebug().noquote() << QStringLiteral("Error detecting IPv6: ") + QString::fromUtf8(e.what());
    }
}
