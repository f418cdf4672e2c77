/*
 * Fills the confirm dialog's options with translated texts and fixed object names, then passes the
 * caller's callback through unchanged and returns the dialog showConfirmDialog gives.
 */
#include "exit_dialog.h"

#include "core/i18n/i18n.h"
#include "shared/widgets/confirm_dialog.h"

QDialog *showExitDialog(QWidget *parent, std::function<void(bool)> done)
{
    ConfirmDialogOptions options;
    options.objectName = QStringLiteral("exitDialog");
    options.title = I18n::t(QStringLiteral("exitAppTitle"));
    options.message = I18n::t(QStringLiteral("exitAppMessage"));
    options.cancelLabel = I18n::t(QStringLiteral("no"));
    options.cancelObjectName = QStringLiteral("exitDialogNo");
    options.confirmLabel = I18n::t(QStringLiteral("yes"));
    options.confirmObjectName = QStringLiteral("exitDialogYes");
    return showConfirmDialog(parent, options, std::move(done));
}
