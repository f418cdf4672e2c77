#include "core/settings/app_settings_controller.h"

#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/settings/preferences_service.h"

#include <QDebug>
#include <QLocale>

#include <cmath>

namespace {

// Runs on after the caller has moved on; holds its own reference to the service.
QCoro::Task<void> saveLocaleInBackground(std::shared_ptr<PreferencesService> preferences,
                                         std::optional<QString> code)
{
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
                                             std::shared_ptr<NetworkStatsDao> networkStats,
                                             std::shared_ptr<ScanHistoryDao> scanHistory,
                                             std::shared_ptr<DevicesDao> devices, QObject *parent)
    : ObservableController(parent), m_preferences(std::move(preferences)),
      m_networkStats(std::move(networkStats)), m_scanHistory(std::move(scanHistory)),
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
    m_darkMode = co_await m_preferences->getDarkMode(m_darkMode);
    m_automaticUpdates = co_await m_preferences->getAutomaticUpdates(m_automaticUpdates);
    m_hasViewedOnboarding = co_await m_preferences->getHasViewedOnboarding();
    const std::optional<QString> code = co_await m_preferences->getLocale();
    if (code)
        m_locale = Language{*code, QString()};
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
    m_hasViewedOnboarding = true;
    co_await m_preferences->setHasViewedOnboarding();
    notify();
}

QString AppSettingsController::pingText(double ping)
{
    return QString::number(ping, 'f', 0);
}

QString AppSettingsController::speedText(double speed)
{
    if (!std::isfinite(speed))
        return QString::number(speed);
    QString text = QString::number(speed, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<QList<QVariantMap>> AppSettingsController::getHistoryRecords()
{
    const QList<NetworkStat> stats = co_await m_networkStats->latestStats();
    QList<QVariantMap> records;
    records.reserve(stats.size());
    for (const NetworkStat &stat : stats) {
        QVariantMap record;
        record.insert(QStringLiteral("id"), stat.id ? QVariant(*stat.id) : QVariant());
        record.insert(QStringLiteral("date"), stat.date);
        record.insert(QStringLiteral("ping"), pingText(stat.ping));
        record.insert(QStringLiteral("speedDownload"), speedText(stat.downloadSpeed));
        record.insert(QStringLiteral("speedUpload"), speedText(stat.uploadSpeed));
        records.append(record);
    }
    co_return records;
}

QCoro::Task<QList<QVariantMap>> AppSettingsController::getScanHistoryRecords()
{
    const QList<ScanHistory> scans = co_await m_scanHistory->getAll();
    QList<QVariantMap> records;
    records.reserve(scans.size());
    for (const ScanHistory &scan : scans)
        records.append(scan.toMap());
    co_return records;
}

QCoro::Task<void> AppSettingsController::deleteHistoryRecord(qint64 id)
{
    co_await m_networkStats->deleteStat(id);
    notify();
}

QCoro::Task<void> AppSettingsController::deleteScanHistoryRecord(qint64 id)
{
    co_await m_scanHistory->deleteScan(id);
    notify();
}

QCoro::Task<void> AppSettingsController::resetApplication()
{
    co_await m_networkStats->deleteAll();
    co_await m_scanHistory->deleteAll();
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
