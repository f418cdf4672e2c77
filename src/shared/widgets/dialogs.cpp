/*
 * Opens the app's notices and its generic modal dialog. alert and success first check that the
 * asking widget is still visible, then parent the notice to its window; otherwise they return
 * null. success also takes its timer from a process-wide factory that setTimerFactory replaces.
 * showCustomDialog builds a modal, self-deleting dialog with a scrollable content area. When there
 * is a window, it puts a dimming overlay over that window, deleted when the dialog finishes or is
 * destroyed.
 */
#include "dialogs.h"

#include "window_overlay.h"

#include "app_alert_dialog.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"
#include "success_dialog.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Dialogs::TimerFactory &timerFactory()
{
    // Built on first use and empty by default; while it is empty, success hands SuccessDialog a
    // null timer.
    static Dialogs::TimerFactory factory;
    return factory;
}

QWidget *windowOf(QWidget *context)
{
    return context ? context->window() : nullptr;
}

// A notice speaks for the screen that asked for it. Work that ends after the person has moved to
// another screen finds its own hidden, even before it is deleted: no notice over the wrong screen.
QWidget *noticeWindowOf(QWidget *context)
{
    return context && context->isVisible() ? context->window() : nullptr;
}

} // namespace

AppAlertDialog *Dialogs::alert(QWidget *context, const QString &errorDetails, const QString &message)
{
    QWidget *window = noticeWindowOf(context);
    if (!window)
        return nullptr;
    return new AppAlertDialog(window, errorDetails, message);
}

SuccessDialog *Dialogs::success(QWidget *context, const QString &message, std::function<void()> action,
                                const QString &actionLabel)
{
    QWidget *window = noticeWindowOf(context);
    if (!window)
        return nullptr;
    // The factory is called with no parent for the timer.
    QTimer *timer = timerFactory() ? timerFactory()(nullptr) : nullptr;
    return new SuccessDialog(window, message, std::move(action), actionLabel, timer);
}

void Dialogs::setTimerFactory(TimerFactory factory)
{
    timerFactory() = std::move(factory);
}

QDialog *showCustomDialog(QWidget *context, const QString &title, QWidget *content, QWidget *extraAction)
{
    // Unlike the notices, this dialog opens even for a hidden context; a null context gives a
    // parentless dialog with no overlay and no height cap.
    QWidget *window = windowOf(context);
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("customDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    dialog->setMaximumWidth(640);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto *titleLabel = new QLabel(title, dialog);
    titleLabel->setObjectName(QStringLiteral("customDialogTitle"));
    QFont titleFont = OrvixStyle::h3();
    titleFont.setWeight(QFont::Bold);
    titleLabel->setFont(titleFont);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);

    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("customDialogContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A null content leaves the scroll area empty.
    if (content)
        scroll->setWidget(content);
    // Keeps the content shorter than the window. A 700 px tall window caps it at 480 px; any
    // window 380 px tall or less gets the 160 px floor.
    if (window)
        scroll->setMaximumHeight(std::max(160, window->height() - 220));
    layout->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Fechar"), dialog);
    close->setObjectName(QStringLiteral("customDialogClose"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(close);
    if (extraAction) {
        // Reparented to the dialog so it is deleted along with it.
        extraAction->setParent(dialog);
        actions->addWidget(extraAction);
    }
    layout->addLayout(actions);

    if (window) {
        // The dimmed window behind the dialog, until the dialog ends; the dialog itself is modal.
        QPointer<WindowOverlay> dim = new WindowOverlay(window);
        dim->setDim(QColor(0, 0, 0, 82));
        dim->setClickThrough(true);
        dim->show();
        dim->raise();
        // Either connection may run first. The QPointer is null once the overlay has been deleted,
        // and deleting null does nothing, so the second handler is harmless. The window is the
        // context, so the handler for destroyed still runs after the dialog has gone.
        QObject::connect(dialog, &QDialog::finished, window, [dim] { delete dim.data(); });
        QObject::connect(dialog, &QObject::destroyed, window, [dim] { delete dim.data(); });
    }
    dialog->open();
    // Focus is set after open() so it lands on Fechar in the shown dialog.
    close->setFocus();
    return dialog;
}
