#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Readers for the text that the network console tools print. Each takes the captured output and
// yields only what it found; none of them ever runs anything.
namespace ConsoleOutputParsers {

struct WirelessLink
{
    std::optional<QString> name;
    std::optional<QString> bssid;
};

// The first group of the first match of a multi-line pattern, trimmed. Lines end at LF, CR or
// CRLF alike: "$" matches before either and "." matches neither, so Windows output gives the
// same values as Unix output.
std::optional<QString> firstLineGroup(const QString &pattern, const QString &output);

// A profile command's output that is only a name (no ":"), trimmed.
std::optional<QString> bareName(const QString &output);

// `netsh wlan show interfaces` in English, Portuguese or Spanish: the values of the first SSID,
// BSSID and profile ("Profile" / "Perfil") lines.
struct NetshFields
{
    std::optional<QString> ssid;
    std::optional<QString> bssid;
    std::optional<QString> profile;
};
NetshFields netshInterfaces(const QString &output);

// `arp -a`: the hardware address listed after the given IPv4 address, with ":" between the pairs.
std::optional<QString> arpTableAddress(const QString &output, const QString &ipAddress);

// `nmcli -t -f ACTIVE,SSID,BSSID dev wifi list`: the active network's name and access point.
WirelessLink nmcliActiveWifi(const QString &output);

// `nmcli -t -f NAME,TYPE connection show --active`: the name of the active connection that carries
// the network (Wi-Fi or cable first, never loopback).
std::optional<QString> nmcliActiveConnectionName(const QString &output);

// `iw dev`: the wireless interface names.
QStringList iwInterfaces(const QString &output);

// `iw dev NAME link`: the network name and access point of a connected interface.
WirelessLink iwLink(const QString &output);

// `ip neigh show ADDRESS`: the neighbour's hardware address when the entry has one.
std::optional<QString> ipNeighAddress(const QString &output, const QString &ipAddress);

// The kernel's neighbour table as /proc/net/arp shows it.
std::optional<QString> procNetArpAddress(const QString &table, const QString &ipAddress);

// Six hexadecimal pairs separated by ":" or "-", as lower-case pairs joined by ":"; nothing otherwise.
std::optional<QString> normalizedMac(const QString &text);

// `ipconfig` (Windows): the first "Gateway ...: a.b.c.d" that is not 0.0.0.0.
std::optional<QString> ipconfigGateway(const QString &output);

// The kernel's main routing table as /proc/net/route shows it: the lowest-metric default route's gateway.
std::optional<QString> kernelRouteGateway(const QString &table);

} // namespace ConsoleOutputParsers
