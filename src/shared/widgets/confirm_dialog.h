#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// A question asked in a modal dialog before something that cannot be undone.
struct ConfirmDialogOptions
{
    // The dialog's object name; its title and message are named after it ("...Title", "...Message").
    QString objectName;
    QString title;
    QString message;
    QString cancelLabel;
    QString cancelObjectName;
    QString confirmLabel;
    QString confirmObjectName;
};

// The title, the message, the cancel button (focused) and the confirming button in the red of
// destructive actions, on the card colour of the theme. `done` gets true only for the confirming
// button; cancel, Escape or closing the dialog is a no. Returns at once.
QDialog *showConfirmDialog(QWidget *parent, const ConfirmDialogOptions &options,
                           std::function<void(bool)> done);
