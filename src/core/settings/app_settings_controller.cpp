/*
 * Holds the app-wide settings in memory and keeps them in step with PreferencesService, calling
 * notify() after each change that takes effect. load() fills the fields from storage once. The
 * toggles change their field optimistically and roll it back if the save fails. Locale changes are
 * saved by a task that is not awaited, and resetApplication() clears history, devices and stored
 * records before writing the defaults.
 */
#include "core/settings/app_settings_controller.h"

#include "core/database/daos/devices_dao.h"
#include "core/history/history_store.h"
#include "core/settings/preferences_service.h"

#include <QDebug>

#include <stdexcept>

namespace {

// Runs on after the caller has moved on; holds its own reference to the service.
QCoro::Task<void> saveLocaleInBackground(std::shared_ptr<PreferencesService> preferences,
                                         std::optional<QString> code)
{
    // The caller does not await this task, so every failure is caught and logged here rather than
    // lost or raised.
    try {
        if (code)
            co_await preferences->setLocale(*code);
        else
            co_await preferences->removeLocale();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Locale save error: %1").arg(QString::fromUtf8(error.what()));
    }
}

} // namespace

AppSettingsController::AppSettingsController(std::shared_ptr<PreferencesService> preferences,
                                             std::shared_ptr<HistoryStore> history,
                                             std::shared_ptr<DevicesDao> devices, QObject *parent)
    : ObservableController(parent), m_preferences(std::move(preferences)), m_history(std::move(history)),
      m_devices(std::move(devices))
{
}

AppSettingsController::~AppSettingsController() = default;

PreferencesStatus AppSettingsController::preferencesStatus() const
{
    return m_preferences->status();
}

QCoro::Task<void> AppSettingsController::load()
{
    // Each field's current value is passed as the fallback when nothing is stored.
    m_darkMode = co_await m_preferences->getDarkMode(m_darkMode);
    m_automaticUpdates = co_await m_preferences->getAutomaticUpdates(m_automaticUpdates);
    m_hasViewedOnboarding = co_await m_preferences->getHasViewedOnboarding();
    const std::optional<QString> code = co_await m_preferences->getLocale();
    if (code)
        m_locale = Language{*code, QString()};
    const int months = co_await m_preferences->getKeepHistoryMonths();
    // A stored month count outside keepHistoryChoices falls back to 0.
    m_keepHistoryMonths = keepHistoryChoices.contains(months) ? months : 0;
    // One notify after all fields are read, not one per field.
    notify();
}

QCoro::Task<void> AppSettingsController::updateDarkModeToggle(bool value)
{
    QCoro::Task<void> write =
        updateToggle(m_darkMode, value, [this, value] { return m_preferences->setDarkModeToggle(value); });
    co_await write;
}

QCoro::Task<void> AppSettingsController::updateAutomaticUpdatesToggle(bool value)
{
    QCoro::Task<void> write = updateToggle(
        m_automaticUpdates, value, [this, value] { return m_preferences->setAutomaticUpdates(value); });
    co_await write;
}

// If the value equals the field, nothing is written and nothing is notified.
QCoro::Task<void> AppSettingsController::updateToggle(bool &field, bool value,
                                                      std::function<QCoro::Task<void>()> save)
{
    if (value == field)
        co_return;
    const bool previous = field;
    field = value;
    try {
        QCoro::Task<void> saving = save();
        co_await saving;
    } catch (...) {
        // What is not stored is not in effect either: the screens, the theme and the next start
        // all go on with the previous value. A later change made while this write was pending
        // stays.
        if (field == value) {
            // For example, if a save of true fails after a later call already set false, the field
            // is no longer equal to true, so the later value stays.
            field = previous;
            notify();
        }
        throw;
    }
    notify();
}

void AppSettingsController::updateLocale(const Language &locale)
{
    m_locale = locale;
    // The code is canonicalised before saving; the screens see the new locale at once, before the
    // save finishes.
    saveLocaleInBackground(m_preferences, LocaleManager::canonicalLanguageCode(locale.languageCode));
    notify();
}

void AppSettingsController::clearLocale()
{
    m_locale.reset();
    saveLocaleInBackground(m_preferences, std::nullopt);
    notify();
}

QCoro::Task<void> AppSettingsController::completeOnboarding()
{
    // The field is set before the write, and notify runs only if the write succeeds.
    m_hasViewedOnboarding = true;
    co_await m_preferences->setHasViewedOnboarding();
    notify();
}

QCoro::Task<void> AppSettingsController::updateKeepHistoryMonths(int months)
{
    // An invalid choice throws before anything changes; an unchanged choice writes nothing.
    if (!keepHistoryChoices.contains(months))
        throw std::invalid_argument("not a choice of how long to keep the history");
    if (months == m_keepHistoryMonths)
        co_return;
    m_keepHistoryMonths = months;
    co_await m_preferences->setKeepHistoryMonths(months);
    notify();
}

QCoro::Task<void> AppSettingsController::resetApplication()
{
    // Steps run in order and stop at the first failure. The in-memory fields and notify are
    // reached only after the three clears succeed, and notify also waits for the default writes.
    co_await m_history->clear();
    co_await m_devices->deleteAll();
    co_await m_preferences->clearRecords();
    m_darkMode = false;
    m_automaticUpdates = true;
    m_hasViewedOnboarding = false;
    co_await m_preferences->setDarkModeToggle(false);
    co_await m_preferences->setAutomaticUpdates(true);
    co_await m_preferences->clearHasViewedOnboarding();
    notify();
}
