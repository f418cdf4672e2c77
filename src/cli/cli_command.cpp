/*
 * Runs one parsed command line of the CLI to an exit code. runCliCommand handles the version
 * request first, then loads the language, then handles help and invalid lines. It then opens the
 * shared database, builds a history store and a devices DAO over it, and dispatches to scan,
 * speedTest or list. scan and speedTest drive a HomeController with quiet dependencies and rewrite
 * its changed signal as progress on err. list reads through CliRecords. Results are rendered by
 * renderTable into out, and translated messages go to err.
 */
#include "cli/cli_command.h"

#include "build_config.h"
#include "cli/cli_progress.h"
#include "cli/cli_records.h"
#include "cli/cli_reports.h"
#include "controllers/home_controller.h"
#include "controllers/scan_failure.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/i18n/locale_manager.h"
#include "core/i18n/translation_catalogue.h"
#include "core/security/credential_store_adapter.h"
#include "core/security/encryption_helper.h"
#include "core/settings/preferences_service.h"
#include "core/utils/failure_text.h"
#include "services/native_speed_test_service.h"

#include <cmath>

namespace {

using Command = CliOptions::Command;

// Writes the raw bytes and flushes at once, so each piece reaches its stream as soon as it is
// written.
void write(std::FILE *stream, const QByteArray &text)
{
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}

void say(std::FILE *stream, const QString &line)
{
    // Appends the line break before encoding to UTF-8.
    write(stream, (line + QLatin1Char('\n')).toUtf8());
}

int percent(double fraction)
{
    // The fraction is clamped to 0..1 and then rounded: 0.456 gives 46, 1.3 gives 100 and -0.2
    // gives 0.
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
}

// The language the person chose in the window, when the settings can be read (they need the
// credential store, which a script run from cron may lack), else the system's.
QCoro::Task<void> loadLanguage()
{
    std::optional<QString> saved;
    // Any failure while building the preferences or reading the locale leaves saved empty.
    try {
        auto encryption = std::make_shared<EncryptionHelper>(std::make_unique<CredentialStoreAdapter>());
        const std::unique_ptr<PreferencesService> preferences =
            co_await PreferencesService::create(encryption);
        saved = co_await preferences->getLocale();
    } catch (...) {
        saved.reset();
    }
    // The system language is used when nothing was saved or nothing could be read.
    I18n::catalogue().load(saved.value_or(LocaleManager::systemLanguageCode()));
}

// What every command that touches the history shares: the window's database and its stores.
struct History
{
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<HistoryStore> store;
    std::shared_ptr<DevicesDao> devices;
};

// A command ends as soon as its result is stored: it asks no device for its name (the answers would
// come after it has gone, to no one), and a scan prints the devices as found.
HomeControllerDependencies quietDependencies()
{
    HomeControllerDependencies dependencies;
    // Each call returns an empty set of name sources.
    dependencies.nameSources = [] { return DeviceIdentities::Sources{}; };
    return dependencies;
}

QCoro::Task<int> scan(const History &history, const CliOptions &options, std::FILE *out, std::FILE *err)
{
    // The controller and the progress line live in the coroutine frame; the lambda captures them
    // by reference, and the connection's context is the controller, so the lambda goes away with
    // it.
    HomeController home(history.store, history.devices, quietDependencies());
    CliProgress progress(err);
    // Progress is written only while a scan is running, so changes after the scan ends draw
    // nothing.
    QObject::connect(&home, &HomeController::changed, &home, [&home, &progress] {
        if (home.isScanning())
            progress.show(I18n::t(QStringLiteral("cliScanning"),
                                  {{QStringLiteral("percent"), percent(home.scanProgress())}}));
    });
    QString failure;
    bool nothingFound = false;
    // A NothingFound failure is handled on its own; any other ScanFailure becomes a reason made of
    // its message and its what() text.
    try {
        co_await home.startDeviceScan();
    } catch (const ScanFailure &scanFailure) {
        nothingFound = scanFailure.kind() == ScanFailure::Kind::NothingFound;
        failure = scanFailure.message() + QLatin1Char(' ') + QString::fromStdString(scanFailure.what());
    } catch (...) {
        failure = currentFailureText();
    }
    // Clears the progress line before any message, so the message starts at the beginning of the
    // line.
    progress.clear();
    home.dispose();
    // Checks run in order: nothing found, then any other failure, then no local address, and only
    // then the table of devices.
    if (nothingFound) {
        say(err, I18n::t(QStringLiteral("cliScanNothing")));
        co_return CliExit::failed;
    }
    if (!failure.isEmpty()) {
        say(err, I18n::t(QStringLiteral("cliScanFailed"), {{QStringLiteral("reason"), failure}}));
        co_return CliExit::failed;
    }
    // A scan that ended without a local IP reports that there is no network.
    if (!home.localIp()) {
        say(err, I18n::t(QStringLiteral("cliScanNoNetwork")));
        co_return CliExit::failed;
    }
    write(out, renderTable(CliReports::foundDevices(home.devices()), options.format));
    co_return CliExit::success;
}

QString speedProgressText(const SpeedStatus &status)
{
    // Picks the progress text. A running download with progress above 0 shows the rate (one
    // decimal) and the percent. A running upload shows the same. Any other running or starting
    // state shows latency measurement, e.g. a download still at progress 0.
    if (status.status == QLatin1String("running") && status.phase == QLatin1String("download") &&
        status.progress > 0)
        return I18n::t(QStringLiteral("cliDownloading"),
                       {{QStringLiteral("rate"), QString::number(status.download, 'f', 1)},
                        {QStringLiteral("percent"), percent(status.progress)}});
    if (status.status == QLatin1String("running") && status.phase == QLatin1String("upload"))
        return I18n::t(QStringLiteral("cliUploading"),
                       {{QStringLiteral("rate"), QString::number(status.upload, 'f', 1)},
                        {QStringLiteral("percent"), percent(status.progress)}});
    if (status.status == QLatin1String("starting") || status.status == QLatin1String("running"))
        return I18n::t(QStringLiteral("cliMeasuringLatency"));
    // Any other status gives an empty text.
    return {};
}

QCoro::Task<int> speedTest(const History &history, const CliOptions &options, std::FILE *out, std::FILE *err)
{
    HomeController home(history.store, history.devices, quietDependencies());
    CliProgress progress(err);
    QObject::connect(&home, &HomeController::changed, &home, [&home, &progress] {
        if (home.speedStatus())
            progress.show(speedProgressText(*home.speedStatus()));
    });
    // Failures of the test are read from the controller's state below; anything thrown here
    // reaches runCliCommand's catch instead.
    co_await home.startSpeedTest();
    progress.clear();
    // The outcome is copied into locals before dispose(), so the checks below use the state as the
    // test left it.
    const std::optional<SpeedStatus> status = home.speedStatus();
    const std::optional<QString> startFailure = home.errorMessage();
    const bool notStored = home.speedResultNotStored();
    home.dispose();
    if (notStored) {
        say(err, I18n::t(QStringLiteral("cliNotStored")));
        co_return CliExit::failed;
    }
    if (startFailure || !status || status->status != QLatin1String("done")) {
        // The reason is chosen in order: the start failure, else the status's error, else empty. A
        // failed status with no error gives an empty reason.
        const QString reason = startFailure ? *startFailure
                               : status     ? status->error.value_or(QString())
                                            : QString();
        say(err, I18n::t(QStringLiteral("cliSpeedTestFailed"), {{QStringLiteral("reason"), reason}}));
        co_return CliExit::failed;
    }
    // The controller stores a finished test as the window does. The database runs one statement
    // after another, in the order asked, so this read comes after that write.
    CliRecords records(history.database);
    const std::optional<NetworkStat> stored = co_await records.latestSpeedTest();
    // The newest stored row must carry exactly the figures the test reported; a row from an
    // earlier test with other figures counts as not stored.
    if (!stored || stored->downloadSpeed != status->download || stored->uploadSpeed != status->upload) {
        say(err, I18n::t(QStringLiteral("cliNotStored")));
        co_return CliExit::failed;
    }
    write(out, renderTable(CliReports::speedTest(*stored), options.format));
    // The stored result is printed first; a test with both speeds at 0 or below then still exits
    // as failed, with the no-server note.
    if (status->download <= 0 && status->upload <= 0) {
        say(err, I18n::t(QStringLiteral("cliSpeedTestNoServer")));
        co_return CliExit::failed;
    }
    co_return CliExit::success;
}

// SpeedHistory and ScanHistory pick their tables; every other command that reaches here reads the
// devices. Each table passes its own text for an empty list.
QCoro::Task<int> list(const History &history, const CliOptions &options, std::FILE *out)
{
    CliRecords records(history.database);
    if (options.command == Command::SpeedHistory) {
        const QList<NetworkStat> stats = co_await records.speedTests();
        write(out, renderTable(CliReports::speedTests(stats), options.format,
                               I18n::t(QStringLiteral("cliNoSpeedTests"))));
    } else if (options.command == Command::ScanHistory) {
        const QList<ScanHistory> scans = co_await records.scans();
        write(out,
              renderTable(CliReports::scans(scans), options.format, I18n::t(QStringLiteral("cliNoScans"))));
    } else {
        const QList<QVariantMap> devices = co_await records.devices();
        write(out, renderTable(CliReports::devices(devices), options.format,
                               I18n::t(QStringLiteral("cliNoDevices"))));
    }
    co_return CliExit::success;
}

} // namespace

QCoro::Task<int> runCliCommand(CliOptions options, std::FILE *out, std::FILE *err)
{
    // The version is answered before the language is loaded, so it needs neither the settings nor
    // the credential store.
    if (options.command == Command::Version) {
        say(out, QStringLiteral("lanorix-cli ") + QString::fromUtf8(BuildConfig::appVersion));
        co_return CliExit::success;
    }
    // Loading the language first means help and usage errors come out translated.
    co_await loadLanguage();
    if (options.command == Command::Help) {
        write(out, I18n::t(QStringLiteral("cliHelp")).toUtf8());
        co_return CliExit::success;
    }
    if (options.command == Command::Invalid) {
        say(err, I18n::t(options.errorKey, options.errorParams));
        say(err, I18n::t(QStringLiteral("cliSeeHelp")));
        co_return CliExit::usage;
    }

    History history;
    try {
        // If the database cannot be opened, the command reports why and exits as failed.
        history.database = co_await AppDatabase::instance();
    } catch (...) {
        say(err, I18n::t(QStringLiteral("cliNoHistory"), {{QStringLiteral("reason"), currentFailureText()}}));
        co_return CliExit::failed;
    }
    // The store and the devices DAO share the one database object.
    history.store = std::make_shared<HistoryStore>(history.database);
    history.devices = std::make_shared<DevicesDao>(history.database);
    try {
        if (options.command == Command::Scan)
            co_return co_await scan(history, options, out, err);
        if (options.command == Command::SpeedTest)
            co_return co_await speedTest(history, options, out, err);
        // Devices, SpeedHistory and ScanHistory all go to list.
        co_return co_await list(history, options, out);
    } catch (...) {
        say(err,
            I18n::t(QStringLiteral("cliHistoryFailed"), {{QStringLiteral("reason"), currentFailureText()}}));
    }
    co_return CliExit::failed;
}
