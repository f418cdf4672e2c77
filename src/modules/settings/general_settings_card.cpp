/*
 * Builds the general card: a switch showing the controller's automatic-updates value, and a button
 * that runs one update check at a time. Flipping the switch saves through saveSetting, which
 * alerts when saving fails. checkForUpdates labels the button "wait" while the update service
 * checks. It then shows an alert for a thrown or reported failure, a success message when nothing
 * is newer, or the update dialog, and restores the label.
 */
#include "general_settings_card.h"

#include "core/i18n/i18n.h"
#include "core/settings/app_settings_controller.h"
#include "core/utils/failure_text.h"
#include "services/update_service.h"
#include "setting_change.h"
#include "settings_card.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/toggle_switch.h"
#include "update_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

GeneralSettingsCard::GeneralSettingsCard(AppSettingsController &settings, const SettingsServices &services,
                                         QWidget *parent)
    : QWidget(parent), m_settings(settings), m_services(services),
      m_switch(new ToggleSwitch(I18n::t(QStringLiteral("automaticUpdates")))),
      m_button(cardWideButton(I18n::t(QStringLiteral("checkForUpdatesNow"))))
{
    setObjectName(QStringLiteral("generalSettingsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new SettingsCardBody(QStringLiteral("generalSettingsSubtitle"), this);
    layout->addWidget(body);
    m_switch->setObjectName(QStringLiteral("automaticUpdatesSwitch"));
    body->add(3, switchRow(AppIcon::Update, m_switch));
    body->add(16, m_button);
    sync();

    connect(m_switch, &ToggleSwitch::clicked, this,
            [this](bool on) { saveSetting(this, m_settings.updateAutomaticUpdatesToggle(on)); });
    connect(m_button, &OrvixButton::clicked, this, [this] {
        // The button stays enabled during a check, so this flag is what makes a second press do
        // nothing.
        if (!m_checking)
            checkForUpdates();
    });
}

void GeneralSettingsCard::sync()
{
    m_switch->setChecked(m_settings.automaticUpdates());
}

void GeneralSettingsCard::setChecking(bool checking)
{
    m_checking = checking;
    const QString label = I18n::t(checking ? QStringLiteral("wait") : QStringLiteral("checkForUpdatesNow"));
    m_button->setText(label);
    // The object name follows the translated label, so it differs between the waiting and idle
    // states.
    m_button->setObjectName(label);
    m_button->update();
}

QCoro::Task<> GeneralSettingsCard::checkForUpdates()
{
    QPointer<GeneralSettingsCard> self(this);
    UpdateService *service = m_services.updates;
    // Without an update service the press does nothing and the card never enters the checking
    // state.
    if (!service)
        co_return;
    setChecking(true);
    UpdateCheck result;
    std::exception_ptr failure;
    try {
        result = co_await service->check(m_settings.automaticUpdates(), true);
    } catch (...) {
        failure = std::current_exception();
    }
    // The card was destroyed during the check, so there is nothing to show a dialog on or to
    // reset.
    if (!self)
        co_return;
    const std::optional<AppUpdateInfo> &update = result.update;
    // A thrown failure wins over one reported in the result, and only a result with neither is
    // read for an update.
    if (failure)
        Dialogs::alert(this, failureText(failure), I18n::t(QStringLiteral("updateCheckError")));
    else if (result.failure)
        Dialogs::alert(this, *result.failure, I18n::t(QStringLiteral("updateCheckError")));
    else if (!update)
        Dialogs::success(this, I18n::t(QStringLiteral("noUpdateAvailable")));
    else
        showUpdateDialog(this, update->latest.version, update->latest.url, *m_services.launcher);
    // Reached on every outcome once the card still exists, so the button always returns to its
    // idle label.
    setChecking(false);
}
