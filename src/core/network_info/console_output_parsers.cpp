/*
 * Turns the captured text of network console tools into optional values. Several readers split the
 * output into non-empty lines and match each line. nmcli lines are first split into their escaped
 * fields. Hardware addresses from nmcli, iw, ip neigh and /proc/net/arp pass through
 * normalizedMac, so they come out as lower-case pairs joined by ':'. Text that is not recognised
 * yields nothing, not an error.
 */
#include "core/network_info/console_output_parsers.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QtEndian>

#include <limits>

namespace ConsoleOutputParsers {

namespace {

// nmcli's terse form separates fields by ":" and writes ":" and "\" inside values as "\:" and "\\".
QStringList splitTerse(const QString &line)
{
    // Starts with one empty field, so an empty line gives one field and a trailing ':' gives an
    // empty last field. For example, 'yes:My\:Net:aa\:bb\:cc\:dd\:ee\:ff' gives 'yes', 'My:Net'
    // and 'aa:bb:cc:dd:ee:ff'. A lone '\' at the end of a line is kept as it is.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            fields.last().append(line.at(++i));
        } else if (c == QLatin1Char(':')) {
            fields.append(QString());
        } else {
            fields.last().append(c);
        }
    }
    return fields;
}

QStringList lines(const QString &output)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // The CRLF alternative is tried first, so a Windows line end counts as one break, and
    // SkipEmptyParts drops blank lines.
    return output.split(breaks, Qt::SkipEmptyParts);
}

std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

std::optional<QString> firstLineGroup(const QString &pattern, const QString &output)
{
    // (*ANYCRLF) gives "$" and "." the line ends of Windows output too; a negated class such as
    // [^:] still crosses them.
    const QRegularExpression re(QStringLiteral("(*ANYCRLF)") + pattern,
                                QRegularExpression::MultilineOption |
                                    QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = re.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    // A pattern with no first group, or with a blank one, gives an empty string rather than
    // nothing.
    return match.captured(1).trimmed();
}

std::optional<QString> bareName(const QString &output)
{
    const QString trimmed = output.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(':')))
        return std::nullopt;
    return trimmed;
}

NetshFields netshInterfaces(const QString &output)
{
    // None of the patterns is anchored: each takes the first place in the whole text where its
    // label is followed by ':'.
    return {firstLineGroup(QStringLiteral("SSID[^:]*:\\s*(.+)$"), output),
            firstLineGroup(QStringLiteral("BSSID[^:]*:\\s*(.+)$"), output),
            firstLineGroup(QStringLiteral("(?:Profile|Perfil)[^:]*:\\s*(.+)$"), output)};
}

std::optional<QString> arpTableAddress(const QString &output, const QString &ipAddress)
{
    const QRegularExpression re(QRegularExpression::escape(ipAddress) +
                                QStringLiteral("\\s+([0-9a-fA-F-]+)"));
    const QRegularExpressionMatch match = re.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    // Dashes become ':', but the case is kept and the text is not checked as an address:
    // 'AA-BB-CC-DD-EE-FF' becomes 'AA:BB:CC:DD:EE:FF'.
    return match.captured(1).replace(QLatin1Char('-'), QLatin1Char(':'));
}

WirelessLink nmcliActiveWifi(const QString &output)
{
    for (const QString &line : lines(output)) {
        const QStringList fields = splitTerse(line);
        // An empty network name gives no name, and an address that normalizedMac rejects gives no
        // address.
        if (fields.size() == 3 && fields[0] == QLatin1String("yes"))
            return {nonEmpty(fields[1]), normalizedMac(fields[2])};
    }
    return {};
}

std::optional<QString> nmcliActiveConnectionName(const QString &output)
{
    std::optional<QString> other;
    for (const QString &line : lines(output)) {
        const QStringList fields = splitTerse(line);
        if (fields.size() != 2 || fields[0].isEmpty() || fields[1] == QLatin1String("loopback"))
            continue;
        // A Wi-Fi or cable connection wins at once; otherwise the first other non-loopback
        // connection listed is the answer.
        if (fields[1] == QLatin1String("802-11-wireless") || fields[1] == QLatin1String("802-3-ethernet"))
            return fields[0];
        if (!other)
            other = fields[0];
    }
    return other;
}

QStringList iwInterfaces(const QString &output)
{
    static const QRegularExpression interface(QStringLiteral("^\\s*Interface\\s+(\\S+)\\s*$"));
    QStringList names;
    for (const QString &line : lines(output)) {
        const QRegularExpressionMatch match = interface.match(line);
        if (match.hasMatch())
            names.append(match.captured(1));
    }
    return names;
}

WirelessLink iwLink(const QString &output)
{
    static const QRegularExpression connected(QStringLiteral("^Connected to (\\S+)"));
    static const QRegularExpression ssid(QStringLiteral("^\\s*SSID:\\s?(.*)$"));
    WirelessLink link;
    for (const QString &line : lines(output)) {
        const QRegularExpressionMatch station = connected.match(line);
        const QRegularExpressionMatch network = ssid.match(line);
        // Each line is tested against both patterns, and a later 'Connected to' or SSID line
        // replaces the earlier value.
        if (station.hasMatch())
            link.bssid = normalizedMac(station.captured(1));
        else if (network.hasMatch())
            link.name = nonEmpty(network.captured(1));
    }
    // Without an access point the name is dropped too, so a result that has a name always has an
    // address.
    if (!link.bssid)
        return {}; // "Not connected."
    return link;
}

std::optional<QString> ipNeighAddress(const QString &output, const QString &ipAddress)
{
    for (const QString &line : lines(output)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first() != ipAddress)
            continue;
        // Only the first line for the exact address can decide. A line without 'lladdr' moves on
        // to the next, but an address that normalizedMac rejects returns nothing.
        const qsizetype at = words.indexOf(QStringLiteral("lladdr"));
        if (at >= 0 && at + 1 < words.size())
            return normalizedMac(words.at(at + 1));
    }
    return std::nullopt;
}

std::optional<QString> procNetArpAddress(const QString &table, const QString &ipAddress)
{
    // IP address  HW type  Flags  HW address  Mask  Device; flags 0x0 is an unanswered request.
    for (const QString &line : lines(table)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The header line fails the address test. Short lines, flags 0x0 and an all-zero address
        // are skipped, and the search goes on.
        if (words.size() < 4 || words.first() != ipAddress || words.at(2) == QLatin1String("0x0"))
            continue;
        const std::optional<QString> mac = normalizedMac(words.at(3));
        if (mac && *mac != QLatin1String("00:00:00:00:00:00"))
            return mac;
    }
    return std::nullopt;
}

std::optional<QString> normalizedMac(const QString &text)
{
    // The backreference makes every separator match the first one, so 'aa:bb-cc:dd:ee:ff' is
    // rejected, while 'AA-BB-CC-DD-EE-FF' gives 'aa:bb:cc:dd:ee:ff'.
    static const QRegularExpression mac(
        QStringLiteral("^[0-9a-fA-F]{2}([:-])[0-9a-fA-F]{2}(\\1[0-9a-fA-F]{2}){4}$"));
    const QString trimmed = text.trimmed();
    if (!mac.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toLower().replace(QLatin1Char('-'), QLatin1Char(':'));
}

std::optional<QString> ipconfigGateway(const QString &output)
{
    // Labels differ by Windows language, but all three we ship for contain the word Gateway.
    static const QRegularExpression gateway(
        QStringLiteral("Gateway[^:]*:\\s*(\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3})"));
    for (auto it = gateway.globalMatch(output); it.hasNext();) {
        const QString address = it.next().captured(1);
        if (!address.isEmpty() && address != QLatin1String("0.0.0.0"))
            return address;
    }
    return std::nullopt;
}

std::optional<QString> kernelRouteGateway(const QString &table)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses are the raw
    // 32-bit values in the host's byte order, printed as hex.
    constexpr uint routeUp = 0x1;
    constexpr uint routeGateway = 0x2;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    std::optional<QString> best;
    uint bestMetric = std::numeric_limits<uint>::max();
    const QStringList lines = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 to pass over the header line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(blanks, Qt::SkipEmptyParts);
        if (fields.size() < 8)
            continue;
        bool ok[5] = {};
        const uint destination = fields[1].toUInt(&ok[0], 16);
        const quint32 gateway = fields[2].toUInt(&ok[1], 16);
        const uint flags = fields[3].toUInt(&ok[2], 16);
        const uint metric = fields[6].toUInt(&ok[3], 10);
        const uint mask = fields[7].toUInt(&ok[4], 16);
        if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]))
            continue;
        // Only a default route that is up and goes through a gateway qualifies: destination and
        // mask 0, a non-zero gateway, and both flags set.
        if (destination != 0 || mask != 0 || gateway == 0 ||
            (flags & (routeUp | routeGateway)) != (routeUp | routeGateway))
            continue;
        // A tie keeps the route listed first; only a strictly lower metric replaces it.
        if (best && metric >= bestMetric)
            continue;
        // The value's bytes in memory are the address in network order.
        const QHostAddress address(qFromBigEndian(gateway));
        best = address.toString();
        bestMetric = metric;
    }
    return best;
}

} // namespace ConsoleOutputParsers
