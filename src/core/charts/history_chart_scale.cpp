/*
 * Works out the axes of a history chart and maps pointer positions to entries. fromValues sets the
 * value range and the entry count. The drawn ranges and value ticks are read from the resulting
 * scale, while the label, grid and nearest-entry functions work from a position and an entry count
 * alone. ChartGaps handles the NaN entries that break a series line.
 */
#include "history_chart_scale.h"

#include <algorithm>
#include <cmath>

HistoryChartScale HistoryChartScale::fromValues(const QList<double> &entryValues, double fallbackStep)
{
    HistoryChartScale scale;
    double largest = 0;
    for (double value : entryValues) {
        // NaN gaps and infinities are skipped, and largest starts at 0, so negative values never
        // lower the top.
        if (std::isfinite(value))
            largest = std::max(largest, value);
    }
    // Example: heights {40, 120, NaN} give largest 120, valueMax 144 and valueStep 36.
    scale.valueMax = largest * 1.2;
    scale.valueStep = scale.valueMax > 0 ? scale.valueMax / 4 : fallbackStep;
    // An empty history gives -1, an empty axis; a single entry gives 0.
    scale.lastIndex = double(entryValues.size()) - 1;
    return scale;
}

double HistoryChartScale::drawnValueMax() const
{
    // A history of zeros has valueMax 0, so the drawn top is one fallback step instead of a
    // zero-height range.
    return valueMax > 0 ? valueMax : valueStep;
}

double HistoryChartScale::drawnIndexMin() const
{
    return lastIndex > 0 ? 0 : -0.5;
}

double HistoryChartScale::drawnIndexMax() const
{
    return lastIndex > 0 ? lastIndex : 0.5;
}

QList<double> HistoryChartScale::valueTicks() const
{
    QList<double> ticks;
    if (!(valueStep > 0))
        return ticks;
    const double top = drawnValueMax();
    // Multiples, not a running sum, so that 4 x (top / 4) lands on the top exactly.
    for (int i = 0;; ++i) {
        const double tick = i * valueStep;
        // The small tolerance keeps the last multiple when rounding puts it a hair above the top,
        // and min then pins it to the top: 144 in steps of 36 gives 0, 36, 72, 108, 144.
        if (tick > top * (1 + 1e-9))
            break;
        ticks << std::min(tick, top);
    }
    return ticks;
}

std::optional<int> historyTimeLabelEntry(double position, int entryCount)
{
    // trunc rounds toward zero, so a position between -1 and 0, which the -0.5 margin of a single
    // entry allows, still counts as entry 0.
    const double whole = std::trunc(position);
    if (!std::isfinite(whole) || whole < 0 || whole >= entryCount)
        return std::nullopt;
    const int entry = int(whole);
    // Example: 30 entries give every = 7, so labels fall on 0, 7, 14, 21 and 28; 4 entries give
    // every = 1.
    const int every = entryCount / 5 + 1;
    if (entry % every != 0)
        return std::nullopt;
    return entry;
}

int historyGridEntryStep(double entrySpacing, double minSpacing)
{
    if (!(entrySpacing > 0) || !std::isfinite(entrySpacing) || entrySpacing >= minSpacing)
        return 1;
    constexpr int kMultiples[] = {1, 2, 5};
    for (int scale = 1; scale <= 100'000'000; scale *= 10) {
        for (int multiple : kMultiples) {
            const int step = multiple * scale;
            // Tries 1, 2, 5, 10, 20, 50... in order. Example: entries 3 px apart with a 20 px
            // minimum fail at 1, 2 and 5 (15 px) and return 10 (30 px).
            if (step * entrySpacing >= minSpacing)
                return step;
        }
    }
    return 100'000'000;
}

std::optional<int> nearestHistoryEntry(double position, int entryCount)
{
    if (entryCount <= 0 || std::isnan(position))
        return std::nullopt;
    const double clamped = std::clamp(position, 0.0, double(entryCount - 1));
    // lround rounds a half away from zero, so 1.5 picks entry 2.
    return int(std::lround(clamped));
}

namespace ChartGaps {

bool sameValues(const QList<double> &a, const QList<double> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](double x, double y) { return x == y || (isGap(x) && isGap(y)); });
}

QList<std::pair<int, int>> runs(const QList<double> &values)
{
    QList<std::pair<int, int>> found;
    for (int i = 0; i < values.size(); ++i) {
        if (isGap(values[i]))
            continue;
        // A value directly after the last run extends it; otherwise a new run starts. Example: {1,
        // NaN, 2, 3} gives (0, 1) and (2, 2).
        if (!found.isEmpty() && found.last().first + found.last().second == i)
            ++found.last().second;
        else
            found.append({i, 1});
    }
    return found;
}

} // namespace ChartGaps
