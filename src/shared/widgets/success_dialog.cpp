#include "success_dialog.h"
#include "shared/styles/semantic_colors.h"

#include "core/i18n/i18n.h"
#include "icon_button.h"
#include "notice_parts.h"
#include "rounded_panel.h"
#include "shared/styles/orvix_style.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Builds the green notice: a title row, an optional message and an optional white action button.
// It closes itself through a single-shot timer that starts on the first show. Every route to
// closing funnels into _closeDialog: the timer's timeout, the close button, the action button and
// a dismissal. aboutToClose stops the timer so it cannot fire later.
SuccessDialog::SuccessDialog(QWidget *window, const QString &message, std::function<void()> action,
                             const QString &actionLabel, QTimer *autoCloseTimer)
    : NoticeOverlay(window, QColor(SemanticColors::success)), m_action(std::move(action)),
      m_timer(autoCloseTimer ? autoCloseTimer : new QTimer(this))
{
    setObjectName(QStringLiteral("successDialog"));
    // Reparenting makes the dialog own the timer and delete it along with itself.
    m_timer->setParent(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { _closeDialog(); });

    QVBoxLayout *layout = panelLayout();
    QFont titleFont = OrvixStyle::h4();
    titleFont.setWeight(QFont::Bold);
    auto *close = NoticeParts::addTitleRow(layout, AppIcon::CheckCircle,
                                           I18n::t(QStringLiteral("successfully")), titleFont);
    // The close button stops the timer before closing.
    connect(close, &IconButton::clicked, this, [this] {
        m_timer->stop();
        _closeDialog();
    });
    if (!message.isEmpty())
        NoticeParts::addMessage(layout, message, OrvixStyle::text(), QStringLiteral("successDialogSubtitle"));
    // The button appears only when both an action and a label are given. If either is missing, the
    // action is never offered.
    if (m_action && !actionLabel.isEmpty()) {
        layout->addSpacing(8);
        auto *button = new QPushButton(actionLabel, panel());
        button->setObjectName(QStringLiteral("successDialogAction"));
        QFont font = OrvixStyle::text();
        font.setBold(true);
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 8px;"
                           " padding: 12px 16px; min-height: 0; }"
                           "QPushButton:hover, QPushButton:focus { background: #E6F4EF; }")
                .arg(QColor(SemanticColors::success).name()));
        connect(button, &QPushButton::clicked, this, [this] {
            // Close first: the action may open another screen or notice.
            auto action = m_action;
            _closeDialog();
            action();
        });
        layout->addWidget(button);
    }
    // present() shows the notice, which triggers showEvent and starts the timer.
    present();
}

void SuccessDialog::showEvent(QShowEvent *event)
{
    NoticeOverlay::showEvent(event);
    // The timer starts once, on the first show only. Showing the notice again never restarts the 5
    // s, and a notice that is already closing never starts it.
    if (!m_timerStarted && !isClosing()) {
        m_timerStarted = true;
        m_timer->start(kAutoCloseMs);
    }
}

void SuccessDialog::aboutToClose()
{
    // This runs inside _closeDialog, so a timer that has not yet fired cannot trigger a second
    // close.
    m_timer->stop();
}
