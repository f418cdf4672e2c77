#pragma once

#include <QString>
#include <functional>

class AppAlertDialog;
class QDialog;
class QObject;
class QTimer;
class QWidget;
class SuccessDialog;

// The one way screens report an outcome: notices in the window's bottom-right corner. Both return
// at once; the caller never waits for the notice to close. A context that is not shown (a screen
// left while its work ran) opens nothing: they return null.
class Dialogs
{
public:
    // `errorDetails` is the technical text of the failure, `message` the translated explanation.
    static AppAlertDialog *alert(QWidget *context, const QString &errorDetails, const QString &message);
    // The action button appears only when both `action` and `actionLabel` are given.
    static SuccessDialog *success(QWidget *context, const QString &message, std::function<void()> action = {},
                                  const QString &actionLabel = {});

    // Where the success notice's 5 s timer comes from (tests hand in a timer they control).
    using TimerFactory = std::function<QTimer *(QObject *parent)>;
    static void setTimerFactory(TimerFactory factory);
};

// A centred modal dialog over a dimmed window: the title, the content (scrolled when tall), a
// "Fechar" button and, when given, an extra action placed after it. Returns at once; the extra
// action's own handler closes the dialog when it is done.
QDialog *showCustomDialog(QWidget *context, const QString &title, QWidget *content,
                          QWidget *extraAction = nullptr);
