/*
 * Turns a scan's changes and a speed test's event into alert texts, each built by I18n::t from a
 * key and named values. scanAlerts adds at most one alert per kind, in the order new devices,
 * gateway, duplicate addresses, and only for the kinds the settings switch on. speedAlert gives
 * one alert or none. The namer comes from the caller and may be empty; devices are then shown by
 * address.
 */
#include "core/monitoring/monitor_alerts.h"

#include "core/i18n/i18n.h"

#include <QLocale>

namespace {

// The new-devices alert names this many devices and only counts the rest.
constexpr int namedAtMost = 3;

QString described(const SeenDevice &device, const DeviceNamer &namer)
{
    const QString name = namer ? namer(device) : QString();
    return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? device.ip : name,
                                         name.isEmpty() ? device.mac : device.ip);
}

// With five new devices the first three are described, rest is 2, and the body is the
// "alertNewDevicesRest" text given those three names and the count 2; with three or fewer the body
// is the joined names alone.
Alert newDevicesAlert(const QList<SeenDevice> &devices, const DeviceNamer &namer)
{
    QStringList names;
    for (qsizetype i = 0; i < devices.size() && i < namedAtMost; ++i)
        names << described(devices[i], namer);
    const qsizetype rest = devices.size() - names.size();
    const QString list = names.join(QStringLiteral(", "));
    Alert alert;
    alert.kind = AlertKind::NewDevices;
    // A single device takes the title without a count; scanAlerts only calls this with at least
    // one device.
    alert.title = devices.size() == 1 ? I18n::t(QStringLiteral("alertNewDeviceTitle"))
                                      : I18n::t(QStringLiteral("alertNewDevicesTitle"),
                                                {{QStringLiteral("count"), devices.size()}});
    alert.body = rest > 0 ? I18n::t(QStringLiteral("alertNewDevicesRest"),
                                    {{QStringLiteral("names"), list}, {QStringLiteral("count"), rest}})
                          : list;
    return alert;
}

// Two decimals in the user's locale, so 12.5 reads "12.50", or "12,50" where the comma is the
// decimal sign.
QString rateText(double mbps)
{
    return QLocale().toString(mbps, 'f', 2);
}

} // namespace

QList<Alert> scanAlerts(const ScanChanges &changes, const MonitorSettings &settings, const DeviceNamer &namer)
{
    QList<Alert> alerts;
    if (settings.alertNewDevice && !changes.newDevices.isEmpty())
        alerts << newDevicesAlert(changes.newDevices, namer);
    if (settings.alertGatewayChanged && changes.gatewayChange) {
        const GatewayChange &change = *changes.gatewayChange;
        alerts << Alert{
            AlertKind::GatewayChanged, I18n::t(QStringLiteral("alertGatewayChangedTitle")),
            I18n::t(QStringLiteral("alertGatewayChangedBody"), {{QStringLiteral("ip"), change.ip},
                                                                {QStringLiteral("now"), change.now},
                                                                {QStringLiteral("before"), change.before}})};
    }
    if (settings.alertDuplicateAddress && !changes.duplicates.isEmpty()) {
        // Every duplicated address gets one line listing all the hardware addresses it answered
        // with, and all the lines go into a single alert.
        QStringList lines;
        for (const DuplicateAddress &duplicate : changes.duplicates)
            lines << I18n::t(QStringLiteral("alertDuplicateBody"),
                             {{QStringLiteral("ip"), duplicate.ip},
                              {QStringLiteral("macs"), duplicate.macs.join(QStringLiteral(", "))}});
        alerts << Alert{AlertKind::DuplicateAddress, I18n::t(QStringLiteral("alertDuplicateTitle")),
                        lines.join(QLatin1Char('\n'))};
    }
    return alerts;
}

std::optional<Alert> speedAlert(SlowSpeedRule::Event event, const MonitorSettings &settings,
                                double downloadMbps, double uploadMbps)
{
    // Speed alerts switched off, or an event of None, give no alert.
    if (!settings.alertSlowSpeed || event == SlowSpeedRule::Event::None)
        return std::nullopt;
    // Both rates and the streak length go to either text; which of them a text shows is up to its
    // translation.
    const QVariantMap rates{{QStringLiteral("download"), rateText(downloadMbps)},
                            {QStringLiteral("upload"), rateText(uploadMbps)},
                            {QStringLiteral("count"), settings.slowTestsInARow}};
    if (event == SlowSpeedRule::Event::Slow)
        return Alert{AlertKind::SlowSpeed, I18n::t(QStringLiteral("alertSlowTitle")),
                     I18n::t(QStringLiteral("alertSlowBody"), rates)};
    // Any event that is neither None nor Slow is taken as a recovery.
    return Alert{AlertKind::SpeedRecovered, I18n::t(QStringLiteral("alertRecoveredTitle")),
                 I18n::t(QStringLiteral("alertRecoveredBody"), rates)};
}
