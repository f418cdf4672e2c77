/*
 * Builds a modal, self-deleting confirmation dialog from ConfirmDialogOptions and reports the
 * answer later. Cancel maps to reject and confirm maps to accept. The dialog's finished signal
 * turns the result into the bool passed to done. The title and message take their object names
 * from options.objectName plus a suffix.
 */
#include "confirm_dialog.h"

#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QDialog *showConfirmDialog(QWidget *parent, const ConfirmDialogOptions &options,
                           std::function<void(bool)> done)
{
    const QColor text = SurfaceColors::text();
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(options.objectName);
    // WA_DeleteOnClose frees the dialog once it closes, so the returned pointer goes stale after
    // the answer is given.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(options.title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    dialog->setMaximumWidth(560);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, SurfaceColors::card());
    pal.setColor(QPalette::WindowText, text);
    dialog->setPalette(pal);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto *title = new QLabel(options.title, dialog);
    title->setObjectName(options.objectName + QStringLiteral("Title"));
    title->setWordWrap(true);
    OrvixStyle::apply(title, OrvixStyle::h2(), text);
    layout->addWidget(title);
    auto *message = new QLabel(options.message, dialog);
    message->setObjectName(options.objectName + QStringLiteral("Message"));
    message->setWordWrap(true);
    OrvixStyle::apply(message, OrvixStyle::text(), text);
    layout->addWidget(message);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(options.cancelLabel, dialog);
    cancel->setObjectName(options.cancelObjectName);
    auto *confirm = new QPushButton(options.confirmLabel, dialog);
    confirm->setObjectName(options.confirmObjectName);
    QFont bold = OrvixStyle::text();
    bold.setBold(true);
    confirm->setFont(bold);
    // Only the confirm button's text colour is overridden, with the error colour; everything else
    // keeps the palette set above.
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(QColor(SemanticColors::error).name()));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    layout->addLayout(actions);

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // finished is emitted for accept, reject and Escape alike, and done tells them apart by
    // comparing with Accepted. The dialog is the connection's context, so the lambda and its
    // moved-in callback live as long as the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    // open() shows the modal dialog without blocking, so the function returns before any answer.
    // Focus is set afterwards so that the key that presses the focused button picks cancel.
    dialog->open();
    cancel->setFocus();
    return dialog;
}
