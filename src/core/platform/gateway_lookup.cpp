#include "core/platform/gateway_lookup.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QtEndian>

#include <limits>

QCoro::Task<std::optional<QString>> GatewayLookup::defaultGateway(CommandRunner &runner)
{
#ifdef Q_OS_WIN
    co_return co_await fromIpconfig(runner);
#else
    Q_UNUSED(runner);
    co_return fromKernelRouteTable();
#endif
}

QCoro::Task<std::optional<QString>> GatewayLookup::fromIpconfig(CommandRunner &runner)
{
    try {
        const CommandResult result = co_await runner.run(QStringLiteral("ipconfig"), {});
        if (result.exitCode != 0)
            co_return std::nullopt;
        co_return parseIpconfig(result.stdOut);
    } catch (...) {
        // Any failure of the command means no gateway; the caller then derives one.
    }
    co_return std::nullopt;
}

std::optional<QString> GatewayLookup::parseIpconfig(const QString &output)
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

std::optional<QString> GatewayLookup::fromKernelRouteTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return parseKernelRouteTable(QString::fromLatin1(file.readAll()));
}

std::optional<QString> GatewayLookup::parseKernelRouteTable(const QString &table)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses are the raw
    // 32-bit values in the host's byte order, printed as hex.
    constexpr uint routeUp = 0x1;
    constexpr uint routeGateway = 0x2;
    std::optional<QString> best;
    uint bestMetric = std::numeric_limits<uint>::max();
    const QStringList lines = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields =
            lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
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
        if (destination != 0 || mask != 0 || gateway == 0 ||
            (flags & (routeUp | routeGateway)) != (routeUp | routeGateway))
            continue;
        if (best && metric >= bestMetric)
            continue;
        // The value's bytes in memory are the address in network order.
        const QHostAddress address(qFromBigEndian(gateway));
        best = address.toString();
        bestMetric = metric;
    }
    return best;
}

GatewaySource GatewayLookup::platformSource(std::shared_ptr<CommandRunner> runner)
{
    return [runner = std::move(runner)]() -> QCoro::Task<std::optional<QString>> {
        return defaultGateway(*runner);
    };
}
