#pragma once

#include <QUrl>

class Launcher;

// Opens a web address with the launcher. When nothing takes it, the failure is only written to the
// debug log ("Could not launch " and the address): a link that does nothing tells the user enough.
bool launchUrl(Launcher &launcher, const QUrl &url);
