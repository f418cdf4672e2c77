#pragma once

#include "core/bootstrap/bootstrap_data.h"

#include <QList>
#include <QString>
#include <functional>

class Launcher;
class QWidget;

// What the shell needs of a view: its translated title, its body and the controls at the end of
// its title bar. The shell wraps them in a BasePage and owns them from then on; the view knows
// nothing of the shell.
struct ShellView
{
    QString title;
    QWidget *body = nullptr;
    QList<QWidget *> actions;
};

// What a view is built from: the controllers published by the frame, and the way to hand web
// and mail addresses and files to the desktop.
struct ViewContext
{
    const BootstrapData &data;
    Launcher &launcher;
};

using ViewFactory = std::function<ShellView(const ViewContext &)>;

// One entry of the route table.
struct AppRoute
{
    QString key;
    ViewFactory build;
};
