// The settings screen in both themes and languages, its reset confirmation, the update dialog and
// the notice of a setting that could not be saved; the screen with the cards of the checks that run
// on their own and of the alerts.
#include "shots.h"

#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/monitoring/monitor_settings.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "memory_secure_storage.h"
#include "modules/settings/advanced_settings_card.h"
#include "modules/settings/settings_page.h"
#include "modules/settings/settings_services.h"
#include "modules/settings/update_dialog.h"
#include "recording_launcher.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/orvix_button.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Builds a settings controller over a new database and INI file in the given directory, then loads
// it and applies the theme; both steps are awaited before it is returned.
std::shared_ptr<AppSettingsController> settingsOver(const QTemporaryDir &dir, bool dark)
{
    auto helper = std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>());
    auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    auto preferences = std::make_shared<PreferencesService>(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        helper);
    auto settings = std::make_shared<AppSettingsController>(preferences, std::make_shared<HistoryStore>(db),
                                                            std::make_shared<DevicesDao>(db));
    awaitTask(settings->load());
    awaitTask(settings->updateDarkModeToggle(dark));
    return settings;
}

void settings(Shots &shots)
{
    // The application version is set once, before any look, so every shot reads the same version.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0"));
    Shots::forEachLook(QStringLiteral("settings"), [&shots](const Shots::Look &look) {
        QTemporaryDir dir;
        BootstrapData data;
        data.settingsController = settingsOver(dir, look.dark);
        AppShell shell(data);
        shell._handleViewChange(QStringLiteral("settings"));
        shots.save(shell, look.name, {look.width, 900});
        // Narrow looks stop after the main shot; the reset, update and error shots exist only at
        // 1280.
        if (look.width != 1280)
            return;
        auto *page = qobject_cast<SettingsPage *>(shell.currentPage()->body());
        // The reset confirmation is opened from the advanced card and rejected after its shot, so
        // nothing is reset.
        QDialog *confirm = page->advancedCard()->confirmReset();
        shots.saveShown(*confirm, look.name + QStringLiteral("-reset"));
        confirm->reject();
        // The update dialog is given a newer version than the one set above, and is rejected after
        // its shot.
        QDialog *update = showUpdateDialog(&shell, QStringLiteral("1.5.0"),
                                           QStringLiteral("https://lanorix.app/download"), shell.launcher());
        shots.saveShown(*update, look.name + QStringLiteral("-update"));
        update->reject();
        // The save-error notice is saved only in the light theme.
        if (!look.dark) {
            Dialogs::alert(&shell, QStringLiteral("the keyring is locked"),
                           I18n::t(QStringLiteral("settingsKeyringUnavailable")));
            shots.saveShown(shell, look.name + QStringLiteral("-save-error"));
        }
    });
}

// The page as the shell shows it when checks can be scheduled: beside the sidebar when wide, the
// whole window when narrow. The checks are switched on, so that every choice shows.
void monitoringSettings(Shots &shots)
{
    Shots::forEachLook(QStringLiteral("settings-monitoring"), [&shots](const Shots::Look &look) {
        QTemporaryDir dir;
        auto preferences = std::make_shared<PreferencesService>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("monitoring.ini")), QSettings::IniFormat),
            std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>()));
        // The monitoring controller reads and writes its own INI file, apart from the
        // preferences.ini that settingsOver writes in the same directory.
        MonitorSettingsController monitoring(preferences);
        MonitorSettings checks = monitoring.settings();
        checks.scanEveryMinutes = 15;
        checks.speedTestEveryHours = 6;
        checks.alertSlowSpeed = true;
        // The checks are switched on and the update is awaited before the page is built, so the
        // page reads them already on.
        awaitTask(monitoring.update(checks));
        RecordingLauncher launcher;
        SettingsServices services;
        services.launcher = &launcher;
        services.monitoring = &monitoring;
        services.autostartDirectory = dir.filePath(QStringLiteral("autostart"));
        // The page is built on its own, without a shell, over services that point at the recording
        // launcher, the monitoring controller and an autostart folder in the temporary directory.
        SettingsPage page(settingsOver(dir, look.dark), services);
        // Wide looks are narrowed by 288 (1280 gives 992) to match the page beside the sidebar;
        // narrower looks keep their full width.
        shots.save(page, look.name, {look.width >= 1280 ? look.width - 288 : look.width, 1100});
    });
}

[[maybe_unused]] const bool registered =
    Shots::add(QStringLiteral("settings"), settings) &&
    Shots::add(QStringLiteral("settings-monitoring"), monitoringSettings);

} // namespace
