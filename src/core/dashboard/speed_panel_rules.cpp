/*
 * Panel rules read the optional status directly, while SpeedCompletionWatch is a small latch: it
 * waits until a record differs from the one at the press, then reports once on "done" or "error".
 */
#include "core/dashboard/speed_panel_rules.h"

#include "core/dashboard/dashboard_figures.h"

#include <algorithm>
#include <cmath>

double SpeedPanelRules::gaugeValue(const std::optional<SpeedStatus> &status)
{
    if (!status)
        return 0;
    // Every other phase, including ping, reads the upload rate.
    if (status->phase == QLatin1String("download") || status->phase == QLatin1String("idle"))
        return status->download;
    return status->upload;
}

double SpeedPanelRules::gaugePosition(double rate)
{
    // Positive infinity pins to the end of the scale; NaN and negative infinity go to 0, because
    // the comparison is false for NaN.
    if (!std::isfinite(rate))
        return rate > 0 ? kGaugeMax : 0;
    return std::clamp(rate, 0.0, kGaugeMax);
}

QString SpeedPanelRules::buttonKey(const std::optional<SpeedStatus> &status)
{
    if (DashboardFigures::isRunning(status))
        return QStringLiteral("wait");
    // A record whose download is 0, for example after a failed first test, still shows startTest.
    return status && status->download > 0 ? QStringLiteral("testAgain") : QStringLiteral("startTest");
}

QString SpeedPanelRules::phaseKey(const std::optional<SpeedStatus> &status)
{
    if (!DashboardFigures::isRunning(status))
        return {};
    return status->phase == QLatin1String("download") ? QStringLiteral("downloadSpeed")
                                                      : QStringLiteral("uploadSpeed");
}

SpeedCompletionWatch::SpeedCompletionWatch(std::optional<SpeedStatus> atPress) : m_atPress(std::move(atPress))
{
}

SpeedCompletionWatch::Outcome SpeedCompletionWatch::observe(const std::optional<SpeedStatus> &current)
{
    // An empty record leaves the latch untouched.
    if (m_over || !current)
        return Outcome::Pending;
    // m_changed latches: once any record differs, a later record equal to the one at the press
    // still counts.
    if (current != m_atPress)
        m_changed = true;
    if (!m_changed)
        return Outcome::Pending;
    if (current->status == QLatin1String("done")) {
        m_over = true;
        return Outcome::Completed;
    }
    if (current->status == QLatin1String("error")) {
        m_over = true;
        return Outcome::Failed;
    }
    return Outcome::Pending;
}
