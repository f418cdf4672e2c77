#pragma once

#include "core/charts/history_chart_scale.h"
#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"

#include <QList>
#include <QStringList>

// What one history line chart plots: its axes, one list of values per series (entry i at x = i,
// oldest first) and each entry's stored date for the labels under the chart.
struct HistoryChartData
{
    HistoryChartScale scale;
    QList<QList<double>> series;
    QStringList dates;

    bool isEmpty() const { return dates.isEmpty(); }
    bool operator==(const HistoryChartData &other) const;
};

// The dashboard's three history charts, from the controller's histories (oldest first).
namespace DashboardCharts {

inline constexpr double speedFallbackStep = 10;
inline constexpr double pingFallbackStep = 10;
inline constexpr double devicesFallbackStep = 1;

// Download, then upload; the larger of the two sets each entry's height.
HistoryChartData speed(const QList<NetworkStat> &history);
// The idle ping, then the latency under load: the larger of the download's and the upload's median
// (the direction the grade judges), a gap for a test without either.
HistoryChartData ping(const QList<NetworkStat> &history);
// The number of addresses each scan found.
HistoryChartData devices(const QList<ScanHistory> &history);

} // namespace DashboardCharts
