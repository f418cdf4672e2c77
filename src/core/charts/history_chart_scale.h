#pragma once

#include <QList>

#include <limits>
#include <optional>

// The axes of a history line chart: the value axis runs from 0 to valueMax with a grid line and a
// label every valueStep, the horizontal axis from entry 0 to lastIndex with a grid line per entry
// (fewer where entries stand close, see historyGridEntryStep) and a date under at most five of them.
struct HistoryChartScale
{
    double valueMax = 0;
    double valueStep = 0;
    double lastIndex = -1;

    // One value per entry, oldest first: the largest plus 20 % head-room is the top, cut in four
    // steps; a history of zeros (or none) has no top and takes `fallbackStep`.
    static HistoryChartScale fromValues(const QList<double> &entryValues, double fallbackStep);

    // What the view draws. A flat history of zeros still needs a value range (one step high), and
    // a single entry a horizontal one (half an entry on either side, so it stands in the middle).
    double drawnValueMax() const;
    double drawnIndexMin() const;
    double drawnIndexMax() const;

    // 0, valueStep, ... up to drawnValueMax(): where the value grid lines and labels stand.
    QList<double> valueTicks() const;

    bool operator==(const HistoryChartScale &other) const = default;
};

// The entry whose date is written under horizontal position `position`, or none. Labels stand
// under every (n / 5 + 1)-th entry from the first, so never more than five: with 30 entries under
// 0, 7, 14, 21 and 28; with fewer than five, under every entry.
std::optional<int> historyTimeLabelEntry(double position, int entryCount);

// How many entries apart the vertical grid lines stand when neighbouring entries are `entrySpacing`
// pixels apart: one per entry while those lines stay at least `minSpacing` apart, else every 2, 5,
// 10, 20, 50... entries, the fewest that keep them so (hundreds of entries would grey the plot).
int historyGridEntryStep(double entrySpacing, double minSpacing);

// The entry nearest to a horizontal position, clamped to the entries; none without entries.
std::optional<int> nearestHistoryEntry(double position, int entryCount);

// An entry a series has no value for (a speed test stored before the figure was measured): the line
// breaks there instead of dropping to 0.
namespace ChartGaps {

inline constexpr double none = std::numeric_limits<double>::quiet_NaN();

inline bool isGap(double value)
{
    return value != value; // NaN
}

// Equal lists of values, a gap being equal to a gap (NaN is equal to nothing, not even itself).
bool sameValues(const QList<double> &a, const QList<double> &b);

// The stretches of consecutive entries that have values, as (first entry, count), from the left.
QList<std::pair<int, int>> runs(const QList<double> &values);

} // namespace ChartGaps
