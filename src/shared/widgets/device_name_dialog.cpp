/*
 * Shows the device-naming dialog through showCustomDialog and saves through OwnerNames in a
 * coroutine. The content holds a hint and a length-capped field prefilled with the owner's name or
 * the suggestion. It also holds a hidden error label and, only for a device that already has a
 * name, a remove button. Save and remove both call store; remove passes an empty name. store finds
 * the dialog's buttons and error label by type and object name, and guards every widget with
 * QPointer because the dialog may close while the write is pending.
 */
#include "device_name_dialog.h"

#include "core/i18n/i18n.h"
#include "core/identity/name_text.h"
#include "core/monitoring/owner_names.h"
#include "core/utils/failure_text.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/dialogs.h"

#include <QCoroTask>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stores the name (an empty one removes it) and closes the dialog; on failure says why and leaves
// the dialog open with the buttons usable again.
QCoro::Task<> store(QPointer<QDialog> dialog, OwnerNames &names, QString mac, QString name,
                    std::function<void()> saved)
{
    // All buttons are disabled during the write so another click cannot start a second store; the
    // QPointers let them be re-enabled only if they still exist.
    QList<QPointer<QPushButton>> buttons;
    if (dialog) {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            buttons << button;
            button->setEnabled(false);
        }
    }
    try {
        // The coroutine suspends here, and the dialog may be closed or deleted before it resumes;
        // hence every use of dialog below is null-checked.
        co_await names.setOwnerName(mac, name);
        if (dialog)
            dialog->accept();
        if (saved)
            saved();
        // On success the buttons are left disabled, since the dialog has just been accepted.
        co_return;
    } catch (...) {
        // Any exception lands here. The failure text goes only to the debug log; the person sees
        // the translated generic message.
        const QString failure = currentFailureText();
        qDebug().noquote() << QStringLiteral("Device name not stored: ") + failure;
        if (dialog) {
            // Found by the object name given in showDeviceNameDialog, so renaming the label there
            // silences this report.
            if (auto *error = dialog->findChild<QLabel *>(QStringLiteral("deviceNameError"))) {
                error->setText(I18n::t(QStringLiteral("deviceNameNotSaved")));
                error->show();
            }
        }
    }
    // Reached only after a failure, so the person can try again.
    for (const QPointer<QPushButton> &button : std::as_const(buttons)) {
        if (button)
            button->setEnabled(true);
    }
}

} // namespace

QDialog *showDeviceNameDialog(QWidget *context, OwnerNames &names, const DeviceNameRequest &request,
                              std::function<void()> saved)
{
    // The content is created without a parent; showCustomDialog places it in its scroll area.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *hint = new QLabel(I18n::t(QStringLiteral("deviceNameHint")));
    hint->setWordWrap(true);
    OrvixStyle::apply(hint, OrvixStyle::text(), SurfaceColors::text());
    column->addWidget(hint);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("deviceNameField"));
    field->setAccessibleName(I18n::t(QStringLiteral("deviceNameField")));
    field->setMaxLength(int(NameText::maxLength));
    // A device with an owner's name opens with that name, otherwise with the suggestion. selectAll
    // lets typing replace it whole, and the IP placeholder appears only once the field is emptied.
    field->setText(request.ownerName.isEmpty() ? request.suggested : request.ownerName);
    field->selectAll();
    field->setPlaceholderText(request.ip);
    column->addWidget(field);

    // Why the name could not be kept, when it could not.
    auto *error = new QLabel;
    error->setObjectName(QStringLiteral("deviceNameError"));
    error->setWordWrap(true);
    OrvixStyle::apply(error, OrvixStyle::text(), QColor(SemanticColors::error));
    error->hide();
    column->addWidget(error);

    // The remove button exists only when there is an owner's name to remove.
    QPushButton *remove = nullptr;
    if (!request.ownerName.isEmpty()) {
        remove = new QPushButton(I18n::t(QStringLiteral("deviceNameRemove")));
        remove->setObjectName(QStringLiteral("deviceNameRemove"));
        // Not auto-default, so it never becomes the default button when it has focus.
        remove->setAutoDefault(false);
        column->addWidget(remove, 0, Qt::AlignLeft);
    }

    auto *save = new QPushButton(I18n::t(QStringLiteral("deviceNameSave")));
    save->setObjectName(QStringLiteral("deviceNameSave"));
    QDialog *dialog = showCustomDialog(context, I18n::t(QStringLiteral("deviceNameTitle")), content, save);
    dialog->setObjectName(QStringLiteral("deviceNameDialog"));
    save->setDefault(true); // Return in the field saves
    field->setFocus();

    // The lambdas capture the dialog as a QPointer, names by pointer and the MAC by value, because
    // request is a reference that may not outlive this call.
    const QPointer<QDialog> guarded(dialog);
    OwnerNames *kept = &names;
    const QString mac = request.mac;
    QObject::connect(save, &QPushButton::clicked, dialog, [guarded, kept, mac, field, saved] {
        // The coroutine is started, not awaited: the click handler returns while the write runs.
        // The field's text is passed through NameText::clean first.
        store(guarded, *kept, mac, NameText::clean(field->text()), saved);
    });
    if (remove) {
        QObject::connect(remove, &QPushButton::clicked, dialog,
                         [guarded, kept, mac, saved] { store(guarded, *kept, mac, QString(), saved); });
    }
    return dialog;
}
