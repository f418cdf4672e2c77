/*
 * Builds the route table anew on each call. Each entry pairs a route key with a view's static
 * factory, and the entries' order is their display order.
 */
#include "app_routes.h"

#include "modules/about/about_page.h"
#include "modules/devices/devices_page.h"
#include "modules/history/history_page.h"
#include "modules/home/home_page.h"
#include "modules/more_information/more_information_page.h"
#include "modules/privacy_policy/privacy_policy.h"
#include "modules/settings/settings_page.h"

QList<AppRoute> appRoutes()
{
    return {
        {QStringLiteral("home"), &HomePage::view},
        {QStringLiteral("devices"), &DevicesPage::view},
        {QStringLiteral("history"), &HistoryPage::view},
        {QStringLiteral("more_information"), &MoreInformationPage::view},
        {QStringLiteral("about"), &AboutPage::view},
        {QStringLiteral("privacy_policy"), &PrivacyPolicy::view},
        {QStringLiteral("settings"), &SettingsPage::view},
    };
}
