// The privacy policy page, scrolled to its end too (the contact address), and the copy notice.
#include "shots.h"

#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "modules/privacy_policy/privacy_policy.h"
#include "shared/widgets/icon_button.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

void privacyPolicy(Shots &shots)
{
    Shots::forEachLook(QStringLiteral("privacy"), [&shots](const Shots::Look &look) {
        BootstrapData data;
        AppShell shell(data);
        // Each look builds its own shell and opens the policy before the first shot at 760 high.
        shell._handleViewChange(QStringLiteral("privacy_policy"));
        shots.save(shell, look.name, {look.width, 760});
        auto *page = qobject_cast<PrivacyPolicy *>(shell.currentPage()->body());
        auto *scroll = page->findChild<QScrollArea *>();
        // The policy's scroll area is moved to its maximum, so the end of the text is in view.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // The copy button is clicked only for the wide, light look, so its notice appears in that
        // end shot alone.
        if (look.width == 1280 && !look.dark)
            page->copyButton()->click();
        shots.saveShown(shell, look.name + QStringLiteral("-end"));
    });
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("privacy_policy"), privacyPolicy);

} // namespace
