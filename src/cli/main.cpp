// lanorix-cli: the device scan, the speed test and the stored history without a window, over the
// same settings and database as the window (for scripts, cron jobs and systemd timers).
#include "build_config.h"
#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/native/native_workers.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QLoggingCategory>

#include <chrono>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The window's names: the same preferences file and credential store entries.
    QCoreApplication::setApplicationName(QStringLiteral("Lanorix"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lanorix"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::appVersion));
    // The program's debug lines would mix with the results; QT_LOGGING_RULES=default.debug=true
    // brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    const CliOptions options = parseCliOptions(QCoreApplication::arguments().mid(1));
    const int code = QCoro::waitFor(runCliCommand(options, stdout, stderr));
    // A sweep or a transfer may still run in the library (the command was ended early): end it
    // before anything is destroyed.
    NativeWorkers::stopAll(std::chrono::milliseconds(1500));
    return code;
}
