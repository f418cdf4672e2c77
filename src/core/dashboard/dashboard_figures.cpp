/*
 * Turns SpeedStatus records into the dashboard's strings. Status "error" is checked first and
 * beats everything; "done" without an error shows the record's own values; "starting" and
 * "running" show progress. Figures go through fixed, so a NaN or infinite value prints as zero
 * instead of "nan". Texts come from I18n::t by key, some with named arguments.
 */
#include "core/dashboard/dashboard_figures.h"

#include "core/i18n/i18n.h"

#include <algorithm>
#include <cmath>

namespace {

QString fixed(double value, int decimals)
{
    // The 'f' format ignores the locale, so the decimal separator is always a point; fixed(NaN, 2)
    // gives "0.00".
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', decimals);
}

QString milliseconds(double ping)
{
    return fixed(ping, 0) + QStringLiteral(" ms");
}

// The share of the phase done as a whole percentage, 0 to 100, halves away from zero.
long wholePercent(double fraction)
{
    if (!std::isfinite(fraction))
        return 0;
    // For example, 0.375 becomes 37.5 and rounds to 38; 1.2 is clamped to 100 and a negative
    // fraction to 0.
    return std::lround(std::clamp(fraction * 100.0, 0.0, 100.0));
}

} // namespace

bool DashboardFigures::isRunning(const SpeedStatus &status)
{
    return status.status == QLatin1String("running") || status.status == QLatin1String("starting");
}

bool DashboardFigures::isRunning(const std::optional<SpeedStatus> &status)
{
    return status && isRunning(*status);
}

QString DashboardFigures::mbps(double rate)
{
    return fixed(rate, 2) + QStringLiteral(" Mbps");
}

DashboardFigures::SpeedMetrics DashboardFigures::resolveSpeedMetrics(const NetworkPoint &latest,
                                                                     const SpeedStatus &status)
{
    SpeedMetrics metrics;
    metrics.running = isRunning(status);
    if (status.status == QLatin1String("error")) {
        const QString error = I18n::t(QStringLiteral("error"));
        metrics.download = metrics.ping = metrics.upload = error;
        return metrics;
    }
    // A "done" record with its error set, and every non-final status such as "running", falls back
    // to the latest stored point, so the cards keep the last measurement during a test.
    const bool ownValues = status.status == QLatin1String("done") && !status.error;
    const double download = ownValues ? status.download : latest.download;
    const double upload = ownValues ? status.upload : latest.upload;
    const double ping = ownValues ? status.ping : latest.ping;
    metrics.download = mbps(download);
    metrics.upload = mbps(upload);
    metrics.ping = milliseconds(ping);
    return metrics;
}

QString DashboardFigures::speedFooterText(const QString &defaultText, const SpeedStatus &status,
                                          const QString &cardPhase)
{
    if (status.status == QLatin1String("error"))
        return I18n::t(QStringLiteral("testError"));
    // A status that is neither running nor done, such as "idle", keeps the caller's default text.
    if (!isRunning(status))
        return status.status == QLatin1String("done") ? I18n::t(QStringLiteral("testCompleted"))
                                                      : defaultText;
    // Only the card of the current phase shows progress; for example, progress 0.426 on the
    // download card reads as 43.
    if (status.phase == cardPhase)
        return I18n::t(QStringLiteral("testing"),
                       {{QStringLiteral("progress"), QString::number(wholePercent(status.progress))}});
    return I18n::t(QStringLiteral("waiting"));
}

QString DashboardFigures::devicesFooterText(int deviceCount, bool scanning)
{
    if (scanning)
        return I18n::t(QStringLiteral("scanningDevices"));
    // A negative count is treated like zero.
    if (deviceCount < 1)
        return I18n::t(QStringLiteral("noDevicesListed"));
    return I18n::t(QStringLiteral("valuesUpdated"));
}

DashboardFigures::HeaderFigures DashboardFigures::headerFigures(const std::optional<SpeedStatus> &status)
{
    if (!status)
        return {QStringLiteral("00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
    return {fixed(status->ping, 0), fixed(status->download, 2), fixed(status->upload, 2)};
}
