/*
 * Hands a valid URL to the desktop's handler; an invalid one fails at once.
 */
#include "app/platform/desktop_launcher.h"

#include <QDesktopServices>

bool DesktopLauncher::open(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
