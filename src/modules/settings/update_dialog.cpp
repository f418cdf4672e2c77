/*
 * Shows a frameless, translucent, modal dialog that holds an UpdateBanner, fits it to the parent
 * window and returns without waiting. The dialog deletes itself on close. The banner's close
 * callback rejects the dialog through a QPointer, so a call that comes after that deletion does
 * nothing.
 */
#include "update_dialog.h"

#include "shared/widgets/update_banner.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Space between the dialog and the window's edges.
constexpr int kWindowMargin = 16;

} // namespace

QDialog *showUpdateDialog(QWidget *parent, const QString &version, const QString &url, Launcher &launcher)
{
    auto *dialog = new QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("updateDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setModal(true);

    QPointer<QDialog> guard(dialog);
    auto *banner = new UpdateBanner(version, url, launcher, [guard] {
        if (guard)
            guard->reject();
    });
    dialog->setWindowTitle(banner->accessibleName());
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);

    // As wide as the window less the margins, centred on it.
    if (QWidget *window = parent ? parent->window() : nullptr) {
        const QRect area = window->geometry();
        // For a 400 px window the width is 368. qMax keeps the width at 0 for a window narrower
        // than 32 px.
        dialog->setFixedWidth(qMax(0, area.width() - 2 * kWindowMargin));
        // Runs after the width is fixed, so the height fits the wrapped banner before the move
        // centres it vertically.
        dialog->adjustSize();
        dialog->move(area.left() + kWindowMargin, area.center().y() - dialog->height() / 2);
    }
    // open, unlike exec, returns at once.
    dialog->open();
    banner->updateButton()->setFocus();
    return dialog;
}
