/*
 * Turns chart numbers and stored timestamps into the short texts around a history chart; each is a
 * plain function with no shared state.
 */
#include "chart_labels.h"

#include "core/utils/date_helper.h"

#include <cmath>
#include <stdexcept>

namespace ChartLabels {

QString truncatedValue(double value, const QString &suffix)
{
    // A NaN or infinite value would make the qint64 cast undefined, so it is written as "0" plus
    // the suffix.
    const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
    return QString::number(qint64(whole)) + suffix;
}

QString tooltipLine(const QString &name, double value, int decimals, const QString &suffix)
{
    return name + QStringLiteral(": ") + QString::number(value, 'f', decimals) + suffix;
}

QString timeLabel(const QString &storedDate)
{
    try {
        // Only std::invalid_argument is caught, so any other exception from the date helper still
        // reaches the caller.
        return DateHelper::formatDate(storedDate);
    } catch (const std::invalid_argument &) {
        return {};
    }
}

} // namespace ChartLabels
