/*
 * Builds the advanced card: one red card-wide button that opens a confirmation, where only a
 * confirmed answer runs reset(). reset() awaits the settings reset, then the monitoring reset when
 * that service exists, then turns off starting at login. The first exception stops the remaining
 * steps and is shown in an alert. On success it shows a message and starts a single-shot timer
 * that calls the exit function kExitDelayMs later.
 */
#include "advanced_settings_card.h"

#include "core/i18n/i18n.h"
#include "core/monitoring/monitor_settings.h"
#include "core/settings/app_settings_controller.h"
#include "core/utils/failure_text.h"
#include "settings_card.h"
#include "shared/styles/semantic_colors.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/orvix_button.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

AdvancedSettingsCard::AdvancedSettingsCard(std::shared_ptr<AppSettingsController> settings,
                                           const SettingsServices &services, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_services(services),
      m_button(cardWideButton(I18n::t(QStringLiteral("clearDataAndRestore")), QColor(SemanticColors::error)))
{
    setObjectName(QStringLiteral("advancedSettingsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new SettingsCardBody(QStringLiteral("advancedSettingsSubtitle"), this);
    layout->addWidget(body);
    body->add(16, m_button);
    connect(m_button, &OrvixButton::clicked, this, &AdvancedSettingsCard::confirmReset);
}

QDialog *AdvancedSettingsCard::confirmReset()
{
    ConfirmDialogOptions options;
    options.objectName = QStringLiteral("resetConfirmation");
    options.title = I18n::t(QStringLiteral("irreversibleAction"));
    options.message = I18n::t(QStringLiteral("resetConfirmation"));
    options.cancelLabel = I18n::t(QStringLiteral("cancel"));
    options.cancelObjectName = QStringLiteral("resetCancel");
    options.confirmLabel = I18n::t(QStringLiteral("confirmDelete"));
    options.confirmObjectName = QStringLiteral("resetConfirm");
    // The callback runs when the dialog is answered, which may be after the card is gone; the
    // guarded pointer turns that case into nothing.
    QPointer<AdvancedSettingsCard> self(this);
    return showConfirmDialog(this, options, [self](bool confirmed) {
        if (confirmed && self)
            self->reset();
    });
}

QCoro::Task<> AdvancedSettingsCard::reset()
{
    // The reset changes the theme, and the frame then rebuilds this screen: what follows belongs
    // to the window, so the program closes whatever happens to the card.
    QPointer<QWidget> window(this->window());
    // Copied into the coroutine so the steps after each await read no member of a card that may
    // already be destroyed.
    const std::shared_ptr<AppSettingsController> settings = m_settings;
    const SettingsServices services = m_services;
    std::exception_ptr failure;
    try {
        co_await settings->resetApplication();
        // The checks, the alerts and starting at login are settings too.
        if (services.monitoring)
            co_await services.monitoring->reset();
        services.autostart().setEnabled(false);
    } catch (...) {
        failure = std::current_exception();
    }
    // The window closed during the reset: no alert, no success message and no exit timer.
    if (!window)
        co_return;
    // A failed reset leaves the program running; only success leads to the exit.
    if (failure) {
        Dialogs::alert(window, failureText(failure), I18n::t(QStringLiteral("errorRestoring")));
        co_return;
    }
    Dialogs::success(window, I18n::t(QStringLiteral("appRestored")));
    QTimer *timer = services.exitTimer(window);
    timer->setSingleShot(true);
    timer->setInterval(kExitDelayMs);
    // The window is the connection's context, so if it is destroyed before the 3000 ms pass, exit
    // is never called.
    QObject::connect(timer, &QTimer::timeout, window, [exit = services.exitApplication] { exit(); });
    timer->start();
}
