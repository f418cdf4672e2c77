#pragma once

#include "core/database/models/network_stat.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One row of the dashboard's recent activity: the latest speed test or the last device scan.
struct RecentActivity
{
    enum class Kind { SpeedTest, DeviceScan };

    Kind kind = Kind::SpeedTest;
    QDateTime date;
    QString dateText;    // a stored timestamp, shown as "dd/MM HH:mm"
    double download = 0; // Mbps, speed tests only
    double upload = 0;

    bool operator==(const RecentActivity &other) const = default;
};

// The rows to show, newest first; empty when neither exists. A speed test whose stored date cannot
// be read sorts as the oldest.
QList<RecentActivity> recentActivities(const std::optional<NetworkStat> &lastSpeedStat,
                                       const std::optional<QDateTime> &lastScanTime);
