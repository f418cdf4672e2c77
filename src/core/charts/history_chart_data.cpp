#include "history_chart_data.h"

#include <algorithm>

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
    QList<double> pings;
    for (const NetworkStat &stat : history) {
        pings << stat.ping;
        data.dates << stat.date;
    }
    data.scale = HistoryChartScale::fromValues(pings, pingFallbackStep);
    data.series = {pings};
    return data;
}

HistoryChartData devices(const QList<ScanHistory> &history)
{
    HistoryChartData data;
    QList<double> counts;
    for (const ScanHistory &scan : history) {
        counts << scan.deviceCount();
        data.dates << scan.date;
    }
    data.scale = HistoryChartScale::fromValues(counts, devicesFallbackStep);
    data.series = {counts};
    return data;
}

} // namespace DashboardCharts
