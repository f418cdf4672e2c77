#pragma once

#include "shared/styles/app_icons.h"

#include <QList>
#include <QString>

// One entry of the sidebar: the view it opens, its label's translation key, its icon.
struct SidebarItem
{
    QString route;
    QString labelKey;
    AppIcon icon;

    static QList<SidebarItem> all();
};
