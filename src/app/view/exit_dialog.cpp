#include "exit_dialog.h"
#include "shared/styles/semantic_colors.h"

#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QDialog *showExitDialog(QWidget *parent, std::function<void(bool)> done)
{
    const bool dark = Theme::isDark();
    const QColor text = dark ? QColor(0xFFFAFAFA) : QColor(0xFF09090B);
    const QColor background = dark ? QColor(0xFF27272A) : QColor(Qt::white);

    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("exitDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(I18n::t(QStringLiteral("exitAppTitle")));
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    dialog->setPalette(pal);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto *title = new QLabel(I18n::t(QStringLiteral("exitAppTitle")), dialog);
    title->setObjectName(QStringLiteral("exitDialogTitle"));
    OrvixStyle::apply(title, OrvixStyle::h2(), text);
    layout->addWidget(title);
    auto *message = new QLabel(I18n::t(QStringLiteral("exitAppMessage")), dialog);
    message->setObjectName(QStringLiteral("exitDialogMessage"));
    message->setWordWrap(true);
    OrvixStyle::apply(message, OrvixStyle::text(), text);
    layout->addWidget(message);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *no = new QPushButton(I18n::t(QStringLiteral("no")), dialog);
    no->setObjectName(QStringLiteral("exitDialogNo"));
    auto *yes = new QPushButton(I18n::t(QStringLiteral("yes")), dialog);
    yes->setObjectName(QStringLiteral("exitDialogYes"));
    QFont bold = OrvixStyle::text();
    bold.setBold(true);
    yes->setFont(bold);
    yes->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(QColor(SemanticColors::error).name()));
    actions->addWidget(no);
    actions->addWidget(yes);
    layout->addLayout(actions);

    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    dialog->open();
    no->setFocus();
    return dialog;
}
