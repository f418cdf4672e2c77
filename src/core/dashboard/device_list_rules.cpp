/*
 * Formats a scan fraction; NaN shows 0.0, and 1.5 is clamped to "100.0/100%".
 */
#include "core/dashboard/device_list_rules.h"

#include <algorithm>
#include <cmath>

QString DeviceListRules::progressText(double fraction)
{
    const double shown = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return QString::number(shown * 100.0, 'f', 1) + QStringLiteral("/100%");
}
