/*
 * Opens an address through the injected Launcher and returns its answer; a refusal is only logged.
 */
#include "core/platform/launch_url.h"

#include "core/platform/launcher.h"

#include <QDebug>

bool launchUrl(Launcher &launcher, const QUrl &url)
{
    if (launcher.open(url))
        return true;
    qDebug().noquote() << QStringLiteral("Could not launch ") + url.toString();
    return false;
}
