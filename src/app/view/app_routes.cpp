#include "app_routes.h"

#include "core/i18n/i18n.h"
#include "modules/about/about_page.h"
#include "modules/history/history_page.h"
#include "modules/more_information/more_information_page.h"
#include "modules/privacy_policy/privacy_policy.h"
#include "modules/settings/settings_page.h"

namespace {

// A view whose screen is not built yet: its frame with its title and an empty body.
ViewFactory emptyView(const QString &titleKey)
{
    return [titleKey](const ViewContext &) { return ShellView{I18n::t(titleKey), nullptr, {}}; };
}

} // namespace

QList<AppRoute> appRoutes()
{
    return {
        {QStringLiteral("home"), emptyView(QStringLiteral("sidebarHome"))},
        {QStringLiteral("history"), &HistoryPage::view},
        {QStringLiteral("more_information"), &MoreInformationPage::view},
        {QStringLiteral("about"), &AboutPage::view},
        {QStringLiteral("privacy_policy"), &PrivacyPolicy::view},
        {QStringLiteral("settings"), &SettingsPage::view},
    };
}
