#include "app_widget.h"

#include "app_theme.h"
#include "core/i18n/i18n.h"
#include "core/i18n/locale_manager.h"
#include "core/i18n/translation_catalogue.h"
#include "core/settings/app_settings_controller.h"
#include "language_resolution.h"
#include "modules/onboarding/onboarding_page.h"
#include "shared/styles/theme.h"
#include "shared/widgets/dialogs.h"
#include "tray/monitor_tray.h"
#include "view/app_shell.h"

#include <QLocale>
#include <QStackedLayout>
#include <QSystemTrayIcon>
#include <QTimer>

AppWidget::AppWidget(BootstrapData data, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("appWidget"));
    AppSettingsController *settings = m_data.settingsController.get();
    applySettings();
    if (settings && settings->hasViewedOnboarding()) {
        showShell();
    } else {
        m_onboarding = new OnboardingPage(settings, this);
        connect(m_onboarding, &OnboardingPage::completed, this, &AppWidget::showShell);
        m_stack->addWidget(m_onboarding);
        m_stack->setCurrentWidget(m_onboarding);
    }
    if (settings)
        connect(settings, &AppSettingsController::changed, this, &AppWidget::applySettings);
    if (m_data.monitor) {
        const QPointer<AppWidget> self(this);
        m_tray = new MonitorTray(
            *m_data.monitor, window(),
            [self](const QString &route) {
                if (self && self->m_shell)
                    self->m_shell->_handleViewChange(route);
            },
            QSystemTrayIcon::isSystemTrayAvailable(), this);
        connect(m_tray, &MonitorTray::noTrayNotice, this, &AppWidget::sayNoTray, Qt::QueuedConnection);
    }
}

void AppWidget::sayNoTray()
{
    // Said where the person sees it: now, or once the window shows.
    if (!isVisible()) {
        m_noTrayNoticeDue = true;
        return;
    }
    m_noTrayNoticeDue = false;
    Dialogs::alert(this, QString(), I18n::t(QStringLiteral("trayUnavailable")));
}

AppShell *AppWidget::shell() const
{
    return m_shell;
}

OnboardingPage *AppWidget::onboarding() const
{
    return m_onboarding;
}

AppWidget::~AppWidget()
{
    // Screens outliving the frame fall back to the packaged catalogue, never a deleted one.
    if (m_catalogue && &I18n::catalogue() == m_catalogue.get())
        I18n::useCatalogue(nullptr);
}

void AppWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_noTrayNoticeDue)
        QTimer::singleShot(0, this, &AppWidget::sayNoTray);
    if (!m_startNoticeDue)
        return;
    m_startNoticeDue = false;
    // Once the window has its size, so the notice lands in its corner.
    QTimer::singleShot(0, this, &AppWidget::showStartNotice);
}

void AppWidget::showStartNotice()
{
    AppSettingsController *settings = m_data.settingsController.get();
    if (!settings)
        return;
    const PreferencesStatus status = settings->preferencesStatus();
    QString message;
    switch (status.problem) {
    case PreferencesProblem::None:
        return;
    case PreferencesProblem::KeyringUnavailable:
        message = I18n::t(QStringLiteral("settingsKeyringUnavailable"));
        break;
    case PreferencesProblem::Unreadable:
        message = I18n::t(QStringLiteral("settingsUnreadable"));
        break;
    case PreferencesProblem::NotSaved:
        message = I18n::t(QStringLiteral("settingsNotSaved"));
        break;
    }
    Dialogs::alert(this, status.detail, message);
}

void AppWidget::showShell()
{
    if (m_shell)
        return;
    m_shell = new AppShell(m_data, this);
    m_stack->addWidget(m_shell);
    m_stack->setCurrentWidget(m_shell);
    // The onboarding is replaced for good: there is no way back to it.
    if (m_onboarding) {
        m_stack->removeWidget(m_onboarding);
        m_onboarding->deleteLater();
    }
    m_shell->setFocus();
}

void AppWidget::applySettings()
{
    AppSettingsController *settings = m_data.settingsController.get();
    const bool dark = settings && settings->darkMode();
    std::optional<QString> saved;
    if (settings && settings->locale())
        saved = settings->locale()->toString();
    const QString language = LanguageResolution::resolve(saved, LocaleManager::systemLanguageCode());

    // Every notification reloads the catalogue: the files are small and it keeps texts current.
    applyLanguage(language);
    if (m_tray)
        m_tray->retranslate();
    const bool changed = !m_applied || dark != m_dark || language != m_language;
    m_dark = dark;
    m_language = language;
    if (!m_applied || changed)
        Theme::apply(AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light));
    m_applied = true;
    // Screens pick texts and colours when built: after a change, build the shown one again.
    if (changed && m_shell)
        m_shell->refresh();
}

void AppWidget::applyLanguage(const QString &language)
{
    // A fresh catalogue each time, so the texts always match the files.
    auto catalogue = std::make_unique<TranslationCatalogue>();
    catalogue->load(language);
    I18n::useCatalogue(catalogue.get());
    m_catalogue = std::move(catalogue);
    QLocale::setDefault(QLocale(language));
}
