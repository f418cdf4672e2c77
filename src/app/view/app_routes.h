#pragma once

#include "shell_view.h"

#include <QList>

// The route table of the shell, in display order. A view plugs in by replacing its entry's
// factory in app_routes.cpp.
QList<AppRoute> appRoutes();
