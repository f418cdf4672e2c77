// TEMPORARY LOCAL STUB (not to be committed): waits for the shared update banner on main.
#include "update_dialog.h"

#include <QDialog>

QDialog *showUpdateDialog(QWidget *parent, const QString &version, const QString &url, Launcher &launcher)
{
    Q_UNUSED(version)
    Q_UNUSED(url)
    Q_UNUSED(launcher)
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("updateDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
