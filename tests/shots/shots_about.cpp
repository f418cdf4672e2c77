// The about page.
#include "shots.h"

#include "app/view/app_shell.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"

namespace {

void about(Shots &shots)
{
    for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en")}) {
        I18n::catalogue().load(language);
        for (bool dark : {false, true}) {
            for (int width : {1280, 880}) {
                Shots::useTheme(dark);
                BootstrapData data;
                AppShell shell(data);
                shell._handleViewChange(QStringLiteral("about"));
                shots.save(shell,
                           QStringLiteral("about-%1-%2-%3")
                               .arg(width)
                               .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language),
                           {width, 760});
            }
        }
    }
    I18n::catalogue().load(QStringLiteral("pt"));
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("about"), about);

} // namespace
