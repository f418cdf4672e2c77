/*
 * Converts MonitorSettings to and from a compact JSON text, and keeps the current settings in the
 * preferences under preferenceKey. fromText reads each field on its own, so a missing, wrongly
 * typed or out-of-range value takes that field's default while the others are kept; text that does
 * not parse gives all defaults. load, update and reset each await the preferences, stop if the
 * controller was destroyed meanwhile, and only then replace m_settings and notify.
 */
#include "core/monitoring/monitor_settings.h"

#include "core/settings/preferences_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <cmath>

namespace {

const QString scanKey = QStringLiteral("scanEveryMinutes");
const QString speedKey = QStringLiteral("speedTestEveryHours");
const QString newDeviceKey = QStringLiteral("alertNewDevice");
const QString gatewayKey = QStringLiteral("alertGatewayChanged");
const QString duplicateKey = QStringLiteral("alertDuplicateAddress");
const QString slowKey = QStringLiteral("alertSlowSpeed");
const QString downloadKey = QStringLiteral("slowDownloadMbps");
const QString uploadKey = QStringLiteral("slowUploadMbps");
const QString inARowKey = QStringLiteral("slowTestsInARow");

// Upper bound for a slow-speed threshold; larger stored values fall back to the default.
constexpr double maxRateMbps = 100000;
// Upper bound for the streak of slow tests; the lower bound is 1.
constexpr int maxTestsInARow = 20;

// Accepts 0 (off) or a value in the allowed list; a missing key reads as -1 and, like any other
// value, gives the fallback. A stored scan interval of 10 is not in {5, 15, 30, 60}, so it becomes
// the default.
int interval(const QJsonObject &object, const QString &key, const QList<int> &allowed, int fallback)
{
    const int value = object.value(key).toInt(-1);
    return value == 0 || allowed.contains(value) ? value : fallback;
}

// Only a JSON boolean counts: 1 or "true" take the fallback.
bool flag(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A number from 0 to maxRateMbps; anything negative, larger, infinite or not a number gives the
// fallback. 0 is kept and means that direction is not watched.
double rate(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    const double mbps = value.toDouble();
    return std::isfinite(mbps) && mbps >= 0 && mbps <= maxRateMbps ? mbps : fallback;
}

} // namespace

QString MonitorSettings::toText() const
{
    const QJsonObject object{{scanKey, scanEveryMinutes},           {speedKey, speedTestEveryHours},
                             {newDeviceKey, alertNewDevice},        {gatewayKey, alertGatewayChanged},
                             {duplicateKey, alertDuplicateAddress}, {slowKey, alertSlowSpeed},
                             {downloadKey, slowDownloadMbps},       {uploadKey, slowUploadMbps},
                             {inARowKey, slowTestsInARow}};
    // Compact form keeps the stored text on one line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

MonitorSettings MonitorSettings::fromText(const QString &text)
{
    const MonitorSettings defaults;
    // Text that is not a JSON object gives an empty object, so every field below takes its
    // default.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    MonitorSettings settings;
    settings.scanEveryMinutes = interval(object, scanKey, scanIntervals, defaults.scanEveryMinutes);
    settings.speedTestEveryHours =
        interval(object, speedKey, speedTestIntervals, defaults.speedTestEveryHours);
    settings.alertNewDevice = flag(object, newDeviceKey, defaults.alertNewDevice);
    settings.alertGatewayChanged = flag(object, gatewayKey, defaults.alertGatewayChanged);
    settings.alertDuplicateAddress = flag(object, duplicateKey, defaults.alertDuplicateAddress);
    settings.alertSlowSpeed = flag(object, slowKey, defaults.alertSlowSpeed);
    settings.slowDownloadMbps = rate(object, downloadKey, defaults.slowDownloadMbps);
    settings.slowUploadMbps = rate(object, uploadKey, defaults.slowUploadMbps);
    // A missing key reads as 0, which fails the 1..20 check and gives the default.
    const int inARow = object.value(inARowKey).toInt(0);
    settings.slowTestsInARow = inARow >= 1 && inARow <= maxTestsInARow ? inARow : defaults.slowTestsInARow;
    return settings;
}

MonitorSettingsController::MonitorSettingsController(std::shared_ptr<PreferencesService> preferences,
                                                     QObject *parent)
    : ObservableController(parent), m_preferences(std::move(preferences))
{
}

MonitorSettingsController::~MonitorSettingsController() = default;

QCoro::Task<void> MonitorSettingsController::load()
{
    // The QPointer tells the coroutine whether the controller was destroyed while it waited.
    const QPointer<MonitorSettingsController> self(this);
    const std::optional<QString> stored = co_await m_preferences->getText(preferenceKey);
    if (!self)
        co_return;
    m_settings = stored ? MonitorSettings::fromText(*stored) : MonitorSettings{};
    notify();
}

// Round-tripping through the stored form clamps the fields just as load would, so m_settings
// always equals what a later load reads back; settings equal to the current ones are neither saved
// nor announced.
QCoro::Task<void> MonitorSettingsController::update(MonitorSettings settings)
{
    // Only what the stored form can hold: an interval not offered, say, is off.
    settings = MonitorSettings::fromText(settings.toText());
    if (settings == m_settings)
        co_return;
    const QPointer<MonitorSettingsController> self(this);
    // If setText throws, the exception leaves the coroutine before m_settings changes or anyone is
    // notified.
    co_await m_preferences->setText(preferenceKey, settings.toText());
    if (!self)
        co_return;
    m_settings = settings;
    notify();
}

QCoro::Task<void> MonitorSettingsController::reset()
{
    const QPointer<MonitorSettingsController> self(this);
    // Unlike update, this notifies even when the settings were already the defaults.
    co_await m_preferences->removeText(preferenceKey);
    if (!self)
        co_return;
    m_settings = MonitorSettings{};
    notify();
}
