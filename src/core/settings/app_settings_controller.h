#pragma once

#include "core/i18n/locale_manager.h"
#include "core/settings/preferences_status.h"
#include "core/utils/observable_controller.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class DevicesDao;
class HistoryStore;
class PreferencesService;

// The settings behind the settings screen, the onboarding and the frame (theme, language,
// onboarding seen, automatic update checks, how long the history is kept), and the reset of the
// application. Emits changed() after its fields change.
// Nothing here swallows a failure: a failed write reaches the caller. A toggle whose write fails
// goes back to its previous value and notifies, so nothing shows or applies a value not stored.
class AppSettingsController : public ObservableController
{
    Q_OBJECT

public:
    // The choices of "keep history for", in months; 0 keeps it all (the default).
    static inline const QList<int> keepHistoryChoices = {0, 1, 3, 6, 12};

    AppSettingsController(std::shared_ptr<PreferencesService> preferences,
                          std::shared_ptr<HistoryStore> history, std::shared_ptr<DevicesDao> devices,
                          QObject *parent = nullptr);
    ~AppSettingsController() override;

    bool darkMode() const { return m_darkMode; }
    bool automaticUpdates() const { return m_automaticUpdates; }
    bool hasViewedOnboarding() const { return m_hasViewedOnboarding; }
    // Absent: follow the system language.
    std::optional<Language> locale() const { return m_locale; }
    // Months of history kept at each start; 0 keeps it all.
    int keepHistoryMonths() const { return m_keepHistoryMonths; }
    // Whether the stored settings could be read and can be kept (after load()).
    PreferencesStatus preferencesStatus() const;

    // Reads the settings, then notifies once.
    QCoro::Task<void> load();

    // No write and no notification when the value is already the current one. A failed write
    // restores the previous value, notifies and rethrows.
    QCoro::Task<void> updateDarkModeToggle(bool value);
    QCoro::Task<void> updateAutomaticUpdatesToggle(bool value);
    // Sets the language and notifies at once; the language code (not the country) is saved in the
    // background, and a failure of that save is only logged.
    void updateLocale(const Language &locale);
    void clearLocale();
    QCoro::Task<void> completeOnboarding();
    // One of keepHistoryChoices (anything else throws std::invalid_argument); takes effect at the next
    // start. No write and no notification when it is already the current one.
    QCoro::Task<void> updateKeepHistoryMonths(int months);

    // Deletes every speed test, scan and device and returns the settings to their defaults (dark
    // mode off, automatic updates on, onboarding not seen). The language and how long the history is
    // kept stay as they are.
    QCoro::Task<void> resetApplication();

private:
    QCoro::Task<void> updateToggle(bool &field, bool value, std::function<QCoro::Task<void>()> save);

    std::shared_ptr<PreferencesService> m_preferences;
    std::shared_ptr<HistoryStore> m_history;
    std::shared_ptr<DevicesDao> m_devices;

    bool m_darkMode = false;
    bool m_automaticUpdates = true;
    bool m_hasViewedOnboarding = false;
    std::optional<Language> m_locale;
    int m_keepHistoryMonths = 0;
};
