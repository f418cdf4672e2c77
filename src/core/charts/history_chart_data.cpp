/*
 * Turns the dashboard's stored histories into HistoryChartData. Each builder walks its history
 * once, oldest first, and fills one list per series plus the dates in step, so entry i of every
 * list belongs to the same test or scan. It then derives the axes from one height per entry
 * through HistoryChartScale::fromValues.
 */
#include "history_chart_data.h"

#include <algorithm>

bool HistoryChartData::operator==(const HistoryChartData &other) const
{
    // Series are compared with ChartGaps::sameValues because NaN never equals itself, so a plain
    // == would make data containing a gap unequal even to itself.
    return scale == other.scale && dates == other.dates &&
           std::equal(series.cbegin(), series.cend(), other.series.cbegin(), other.series.cend(),
                      ChartGaps::sameValues);
}

namespace {

double underLoad(const NetworkStat &stat)
{
    // A test stored without latency figures becomes a gap in the under-load series, not a zero.
    if (!stat.latency)
        return ChartGaps::none;
    const std::optional<double> down = stat.latency->download.median;
    const std::optional<double> up = stat.latency->upload.median;
    if (down && up)
        return std::max(*down, *up);
    // Only one median present: that one is used, e.g. download 40 and no upload gives 40.
    return down ? *down : up.value_or(ChartGaps::none);
}

} // namespace

namespace DashboardCharts {

HistoryChartData speed(const QList<NetworkStat> &history)
{
    HistoryChartData data;
    QList<double> download, upload, heights;
    for (const NetworkStat &stat : history) {
        download << stat.downloadSpeed;
        upload << stat.uploadSpeed;
        heights << std::max(stat.downloadSpeed, stat.uploadSpeed);
        data.dates << stat.date;
    }
    data.scale = HistoryChartScale::fromValues(heights, speedFallbackStep);
    data.series = {download, upload};
    return data;
}

HistoryChartData ping(const QList<NetworkStat> &history)
{
    HistoryChartData data;
    QList<double> pings, loaded, heights;
    for (const NetworkStat &stat : history) {
        pings << stat.ping;
        loaded << underLoad(stat);
        // A gap must not set the height, so the idle ping alone does; otherwise the larger of the
        // two, e.g. ping 20 and loaded 85 gives 85.
        heights << (ChartGaps::isGap(loaded.last()) ? stat.ping : std::max(stat.ping, loaded.last()));
        data.dates << stat.date;
    }
    data.scale = HistoryChartScale::fromValues(heights, pingFallbackStep);
    data.series = {pings, loaded};
    return data;
}

HistoryChartData devices(const QList<ScanHistory> &history)
{
    HistoryChartData data;
    QList<double> counts;
    for (const ScanHistory &scan : history) {
        // Whole device counts are stored as doubles so this series shares the scale and comparison
        // code of the others.
        counts << scan.deviceCount();
        data.dates << scan.date;
    }
    data.scale = HistoryChartScale::fromValues(counts, devicesFallbackStep);
    data.series = {counts};
    return data;
}

} // namespace DashboardCharts
