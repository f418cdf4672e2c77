#pragma once

#include "core/i18n/locale_manager.h"
#include "core/settings/preferences_status.h"
#include "core/utils/observable_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DevicesDao;
class NetworkStatsDao;
class PreferencesService;
class ScanHistoryDao;

// The settings behind the settings screen, the onboarding and the frame (theme, language,
// onboarding seen, automatic update checks), the history rows for the history screen and the
// dashboard, and the reset of the application. Emits changed() after its fields change.
// Nothing here swallows a failure: a failed write reaches the caller. A toggle whose write fails
// goes back to its previous value and notifies, so nothing shows or applies a value not stored.
class AppSettingsController : public ObservableController
{
    Q_OBJECT

public:
    AppSettingsController(std::shared_ptr<PreferencesService> preferences,
                          std::shared_ptr<NetworkStatsDao> networkStats,
                          std::shared_ptr<ScanHistoryDao> scanHistory, std::shared_ptr<DevicesDao> devices,
                          QObject *parent = nullptr);
    ~AppSettingsController() override;

    bool darkMode() const { return m_darkMode; }
    bool automaticUpdates() const { return m_automaticUpdates; }
    bool hasViewedOnboarding() const { return m_hasViewedOnboarding; }
    // Absent: follow the system language.
    std::optional<Language> locale() const { return m_locale; }
    // Whether the stored settings could be read and can be kept (after load()).
    PreferencesStatus preferencesStatus() const;

    // Reads the four settings, then notifies once.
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

    // The 30 newest speed tests, newest first, as maps with "id", "date", "ping" (no decimals),
    // "speedDownload" and "speedUpload" (shortest form, always with a decimal point: 95.5, 100.0).
    QCoro::Task<QList<QVariantMap>> getHistoryRecords();
    // Every scan, newest first, as maps with "id", "date" and "ips".
    QCoro::Task<QList<QVariantMap>> getScanHistoryRecords();
    QCoro::Task<void> deleteHistoryRecord(qint64 id);
    QCoro::Task<void> deleteScanHistoryRecord(qint64 id);

    // Deletes every speed test, scan and device and returns the settings to their defaults (dark
    // mode off, automatic updates on, onboarding not seen). The language stays as it is.
    QCoro::Task<void> resetApplication();

    // The texts of a speed-test map.
    static QString pingText(double ping);
    static QString speedText(double speed);

private:
    QCoro::Task<void> updateToggle(bool &field, bool value, std::function<QCoro::Task<void>()> save);

    std::shared_ptr<PreferencesService> m_preferences;
    std::shared_ptr<NetworkStatsDao> m_networkStats;
    std::shared_ptr<ScanHistoryDao> m_scanHistory;
    std::shared_ptr<DevicesDao> m_devices;

    bool m_darkMode = false;
    bool m_automaticUpdates = true;
    bool m_hasViewedOnboarding = false;
    std::optional<Language> m_locale;
};
