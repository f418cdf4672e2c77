// The settings screen in both themes and languages, its reset confirmation, the update dialog and
// the notice of a setting that could not be saved.
#include "shots.h"

#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "memory_secure_storage.h"
#include "modules/settings/advanced_settings_card.h"
#include "modules/settings/settings_page.h"
#include "modules/settings/update_dialog.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/orvix_button.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>

namespace {

std::shared_ptr<AppSettingsController> settingsOver(const QTemporaryDir &dir, bool dark)
{
    auto helper = std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>());
    auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    auto preferences = std::make_shared<PreferencesService>(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        helper);
    auto settings = std::make_shared<AppSettingsController>(
        preferences, std::make_shared<NetworkStatsDao>(db), std::make_shared<ScanHistoryDao>(db),
        std::make_shared<DevicesDao>(db));
    awaitTask(settings->load());
    awaitTask(settings->updateDarkModeToggle(dark));
    return settings;
}

void settings(Shots &shots)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0"));
    for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en")}) {
        I18n::catalogue().load(language);
        for (bool dark : {false, true}) {
            for (int width : {1280, 880}) {
                Shots::useTheme(dark);
                QTemporaryDir dir;
                BootstrapData data;
                data.settingsController = settingsOver(dir, dark);
                AppShell shell(data);
                shell._handleViewChange(QStringLiteral("settings"));
                const QString name =
                    QStringLiteral("settings-%1-%2-%3")
                        .arg(width)
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
                shots.save(shell, name, {width, 900});
                if (width != 1280)
                    continue;
                auto *page = qobject_cast<SettingsPage *>(shell.currentPage()->body());
                QDialog *confirm = page->advancedCard()->confirmReset();
                shots.saveShown(*confirm, name + QStringLiteral("-reset"));
                confirm->reject();
                QDialog *update =
                    showUpdateDialog(&shell, QStringLiteral("1.5.0"),
                                     QStringLiteral("https://lanorix.app/download"), shell.launcher());
                shots.saveShown(*update, name + QStringLiteral("-update"));
                update->reject();
                if (!dark) {
                    Dialogs::alert(&shell, QStringLiteral("the keyring is locked"),
                                   I18n::t(QStringLiteral("settingsSaveError")));
                    shots.saveShown(shell, name + QStringLiteral("-save-error"));
                }
            }
        }
    }
    I18n::catalogue().load(QStringLiteral("pt"));
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("settings"), settings);

} // namespace
