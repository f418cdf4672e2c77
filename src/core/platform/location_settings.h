#pragma once

#include <QUrl>

#include <optional>

// The operating system's page for the location-privacy settings, where it has one that an address
// opens. Windows withholds the Wi-Fi network's name and access point from programs while the
// location service is off, and its settings address turns it on. Linux desktops report Wi-Fi
// details without a location service and have no such address, so there is none here.
std::optional<QUrl> locationPrivacySettingsUrl();
