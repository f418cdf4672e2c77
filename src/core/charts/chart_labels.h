#pragma once

#include <QString>

// The texts around a history chart. Numbers are written with a point and no grouping, whatever the
// interface language, as everywhere else in the program.
namespace ChartLabels {

// Beside the value axis: the value truncated toward zero to a whole number, then `suffix`
// ("36 ms", "148 Mbps", "4").
QString truncatedValue(double value, const QString &suffix);

// One line of the tooltip: "Download: 123.45 Mbps".
QString tooltipLine(const QString &name, double value, int decimals, const QString &suffix);

// Under the horizontal axis: a stored timestamp as "dd/MM HH:mm"; empty for text that is not one
// (a damaged row must not take the chart down).
QString timeLabel(const QString &storedDate);

} // namespace ChartLabels
