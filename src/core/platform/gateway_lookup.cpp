/*
 * Looks up the default IPv4 gateway from local state only. Windows parses ipconfig output; other
 * platforms read a kernel route table file. Both go through ConsoleOutputParsers and yield nullopt
 * on failure. platformSource wraps a shared runner as a GatewaySource for callers that take a
 * function.
 */
#include "core/platform/gateway_lookup.h"

#include "core/network_info/console_output_parsers.h"

#include <QFile>

QCoro::Task<std::optional<QString>> GatewayLookup::defaultGateway(CommandRunner &runner)
{
#ifdef Q_OS_WIN
    co_return co_await fromIpconfig(runner);
#else
    // The runner is not needed when the route table is read from a file.
    Q_UNUSED(runner);
    co_return fromKernelRouteTable();
#endif
}

QCoro::Task<std::optional<QString>> GatewayLookup::fromIpconfig(CommandRunner &runner)
{
    // The catch-all also swallows exceptions not derived from std::exception, turning every
    // failure into nullopt.
    try {
        const CommandResult result = co_await runner.run(QStringLiteral("ipconfig"), {});
        if (result.exitCode != 0)
            co_return std::nullopt;
        co_return ConsoleOutputParsers::ipconfigGateway(result.stdOut);
    } catch (...) {
        // Any failure of the command means no gateway; the caller then derives one.
    }
    co_return std::nullopt;
}

std::optional<QString> GatewayLookup::fromKernelRouteTable(const QString &path)
{
    QFile file(path);
    // A missing or unreadable table gives nullopt instead of throwing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return ConsoleOutputParsers::kernelRouteGateway(QString::fromLatin1(file.readAll()));
}

GatewaySource GatewayLookup::platformSource(std::shared_ptr<CommandRunner> runner)
{
    // Capturing the shared_ptr keeps the runner alive as long as the closure; each call starts a
    // fresh lookup.
    return [runner = std::move(runner)]() -> QCoro::Task<std::optional<QString>> {
        return defaultGateway(*runner);
    };
}
