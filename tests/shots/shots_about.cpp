// The about page.
#include "shots.h"

#include "app/view/app_shell.h"

namespace {

void about(Shots &shots)
{
    Shots::forEachLook(QStringLiteral("about"), [&shots](const Shots::Look &look) {
        BootstrapData data;
        AppShell shell(data);
        // Switches the shell straight to the about view, then saves it at the look's width and 760
        // px tall.
        shell._handleViewChange(QStringLiteral("about"));
        shots.save(shell, look.name, {look.width, 760});
    });
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("about"), about);

} // namespace
