/*
 * Returns the Windows location-privacy settings address, and nothing on every other platform.
 */
#include "core/platform/location_settings.h"

std::optional<QUrl> locationPrivacySettingsUrl()
{
#ifdef Q_OS_WIN
    return QUrl(QStringLiteral("ms-settings:privacy-location"));
#else
    return std::nullopt;
#endif
}
