// The privacy policy page, scrolled to its end too (the contact address), and the copy notice.
#include "shots.h"

#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "modules/privacy_policy/privacy_policy.h"
#include "shared/widgets/icon_button.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

void privacyPolicy(Shots &shots)
{
    for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en")}) {
        I18n::catalogue().load(language);
        for (bool dark : {false, true}) {
            for (int width : {1280, 880}) {
                Shots::useTheme(dark);
                BootstrapData data;
                AppShell shell(data);
                shell._handleViewChange(QStringLiteral("privacy_policy"));
                const QString name =
                    QStringLiteral("privacy-%1-%2-%3")
                        .arg(width)
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
                shots.save(shell, name, {width, 760});
                auto *page = qobject_cast<PrivacyPolicy *>(shell.currentPage()->body());
                auto *scroll = page->findChild<QScrollArea *>();
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                if (width == 1280 && !dark)
                    page->copyButton()->click();
                shots.saveShown(shell, name + QStringLiteral("-end"));
            }
        }
    }
    I18n::catalogue().load(QStringLiteral("pt"));
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("privacy_policy"), privacyPolicy);

} // namespace
