#pragma once

#include "core/utils/observable_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class PreferencesService;

// What the network watch does on its own: the checks it schedules and the alerts it gives.
struct MonitorSettings
{
    static inline const QList<int> scanIntervals{5, 15, 30, 60};        // minutes
    static inline const QList<int> speedTestIntervals{1, 3, 6, 12, 24}; // hours

    int scanEveryMinutes = 0;    // 0: no scheduled scan; otherwise one of scanIntervals
    int speedTestEveryHours = 0; // 0: no scheduled speed test; otherwise one of speedTestIntervals
    bool alertNewDevice = true;
    bool alertGatewayChanged = true;
    bool alertDuplicateAddress = true;
    bool alertSlowSpeed = false;
    double slowDownloadMbps = 10; // 0: the download is not watched
    double slowUploadMbps = 2;    // 0: the upload is not watched
    int slowTestsInARow = 3;      // 1..20

    bool checksScheduled() const { return scanEveryMinutes > 0 || speedTestEveryHours > 0; }

    // The stored form: a JSON object. What is missing or out of range reads as its default.
    QString toText() const;
    static MonitorSettings fromText(const QString &text);

    bool operator==(const MonitorSettings &other) const = default;
};

// The monitoring settings, kept encrypted in the preferences under one key. Observable: changed()
// follows every change that was saved.
class MonitorSettingsController : public ObservableController
{
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("settings_monitoring");

    explicit MonitorSettingsController(std::shared_ptr<PreferencesService> preferences,
                                       QObject *parent = nullptr);
    ~MonitorSettingsController() override;

    const MonitorSettings &settings() const { return m_settings; }

    // Reads the stored settings (the defaults when there are none or they cannot be read), then
    // notifies once.
    QCoro::Task<void> load();
    // Saves, then takes and announces the new settings; nothing when they are the current ones. A
    // failed save throws and keeps the settings as they were.
    QCoro::Task<void> update(MonitorSettings settings);
    // Back to the defaults, the stored value removed.
    QCoro::Task<void> reset();

private:
    std::shared_ptr<PreferencesService> m_preferences;
    MonitorSettings m_settings;
};
