/*
 * Builds the sidebar's seven entries in a fixed order, each a route, a label translation key and
 * an icon; all() returns a freshly built list on every call.
 */
#include "sidebar_item.h"

QList<SidebarItem> SidebarItem::all()
{
    return {
        {QStringLiteral("home"), QStringLiteral("sidebarHome"), AppIcon::Home},
        {QStringLiteral("devices"), QStringLiteral("sidebarDevices"), AppIcon::Devices},
        {QStringLiteral("history"), QStringLiteral("sidebarHistory"), AppIcon::BarChart},
        {QStringLiteral("more_information"), QStringLiteral("sidebarMoreInfo"), AppIcon::InfoOutline},
        {QStringLiteral("about"), QStringLiteral("sidebarAbout"), AppIcon::HelpOutline},
        {QStringLiteral("privacy_policy"), QStringLiteral("sidebarPrivacy"), AppIcon::PrivacyTip},
        {QStringLiteral("settings"), QStringLiteral("sidebarSettings"), AppIcon::Settings},
    };
}
