// What a person sees when start-up meets a problem: the error screen with a long reason (the
// narrowest window included) and the notices about settings that cannot be kept or were lost, in
// each language.
#include "shots.h"

#include "app/app_theme.h"
#include "app/view/app_shell.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "modules/splash/bootstrap_error_page.h"
#include "shared/styles/theme.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/dialogs.h"

#include <QPushButton>
#include <QStringList>

namespace {

// One header line and one title line, then eight cell lines counting down from 112 to 105, and a
// closing line: eleven lines joined by newlines.
QString longReason()
{
    QStringList report{QStringLiteral("/home/ana/Documentos/lanorix.db is damaged; SQLite's check reports:"),
                       QStringLiteral("*** in database main ***")};
    for (int cell = 112; cell > 104; --cell)
        report << QStringLiteral("On tree page 4 cell %1: Offset 65535 out of range 256..4092").arg(cell);
    report << QStringLiteral("The file was left untouched.");
    return report.join(QLatin1Char('\n'));
}

// Each theme gets the one-sentence error at 880 and at 1280, and the long report at 880 only.
void errorScreen(Shots &shots)
{
    const QString sentence = QStringLiteral(
        "/home/ana/Documentos/lanorix.db could not be upgraded from version 1: database or disk is full. "
        "The file was left as it was; a copy from before the upgrade is "
        "/home/ana/Documentos/lanorix.db.v1.bak.");
    for (bool dark : {false, true}) {
        // The theme is applied directly because the error pages are built without a shell.
        Theme::apply(AppTheme::startupScheme(dark ? Brightness::Dark : Brightness::Light));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (int width : {880, 1280}) {
            // The retry callback is empty, since no shot presses it.
            BootstrapErrorPage page(sentence, [] {});
            shots.save(page, QStringLiteral("error-sentence-%1-%2").arg(width).arg(theme), {width, 400});
        }
        BootstrapErrorPage report(longReason(), [] {});
        shots.save(report, QStringLiteral("error-report-880-") + theme, {880, 400});
    }
}

// Three languages times three notice keys gives nine shots, each over a new shell sized 880 by
// 600.
void settingsNotices(Shots &shots)
{
    const QString reason = QStringLiteral("the credential store could not be read: The name "
                                          "org.freedesktop.secrets was not provided by any .service files");
    // Every notice is shot in the light theme only.
    Shots::useTheme(false);
    for (const char *language : {"pt", "en", "es"}) {
        I18n::catalogue().load(QString::fromLatin1(language));
        for (const char *key : {"settingsKeyringUnavailable", "settingsUnreadable", "settingsNotSaved"}) {
            BootstrapData data;
            AppShell shell(data);
            shell.resize(880, 600);
            shell.show();
            AppAlertDialog *notice = Dialogs::alert(&shell, reason, I18n::t(QString::fromLatin1(key)));
            // Only the keyring notice has its button named alertDialogToggle clicked, if that
            // button exists, before the shot.
            if (QString::fromLatin1(key) == QStringLiteral("settingsKeyringUnavailable")) {
                if (auto *toggle = notice->findChild<QPushButton *>(QStringLiteral("alertDialogToggle")))
                    toggle->click();
            }
            shots.saveShown(shell,
                            QStringLiteral("notice-%1-%2").arg(QLatin1String(key), QLatin1String(language)));
        }
    }
    // The Portuguese catalogue is loaded again after the loop, so later scenes do not run in
    // Spanish, the last language loaded.
    I18n::catalogue().load(QStringLiteral("pt"));
}

// Because of the &&, the notices scene is registered only if adding the error scene returns true.
[[maybe_unused]] const bool registered =
    Shots::add(QStringLiteral("start-problems-error"), errorScreen) &&
    Shots::add(QStringLiteral("start-problems-notices"), settingsNotices);

} // namespace
