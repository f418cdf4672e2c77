#pragma once

#include "core/platform/command_runner.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the device scan asks for the default gateway; tests hand in their own.
using GatewaySource = std::function<QCoro::Task<std::optional<QString>>()>;

// Finds the PC's default gateway (IPv4) without any network traffic: on Windows from what
// `ipconfig` prints, elsewhere from the kernel's main routing table.
class GatewayLookup
{
public:
    // The platform's way; nothing when there is no gateway or the look-up fails.
    static QCoro::Task<std::optional<QString>> defaultGateway(CommandRunner &runner);
    // defaultGateway() over the runner, as a GatewaySource.
    static GatewaySource platformSource(std::shared_ptr<CommandRunner> runner);

    // Runs `ipconfig` without arguments; nothing when it fails or exits with a code other than 0.
    static QCoro::Task<std::optional<QString>> fromIpconfig(CommandRunner &runner);

    // The lowest-metric default route of a /proc/net/route style table.
    static std::optional<QString>
    fromKernelRouteTable(const QString &path = QStringLiteral("/proc/net/route"));
};
