#include "app_routes.h"

#include "core/i18n/i18n.h"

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
        {QStringLiteral("history"), emptyView(QStringLiteral("sidebarHistory"))},
        {QStringLiteral("more_information"), emptyView(QStringLiteral("sidebarMoreInfo"))},
        {QStringLiteral("about"), emptyView(QStringLiteral("sidebarAbout"))},
        {QStringLiteral("privacy_policy"), emptyView(QStringLiteral("sidebarPrivacy"))},
        {QStringLiteral("settings"), emptyView(QStringLiteral("sidebarSettings"))},
    };
}
