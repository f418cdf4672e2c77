/*
 * Builds at most two recent-activity rows, the last speed test and the last scan, and orders them
 * newest first.
 */
#include "core/dashboard/recent_activity.h"

#include "core/utils/date_helper.h"

#include <algorithm>

QList<RecentActivity> recentActivities(const std::optional<NetworkStat> &lastSpeedStat,
                                       const std::optional<QDateTime> &lastScanTime)
{
    QList<RecentActivity> entries;
    if (lastSpeedStat) {
        RecentActivity speed;
        speed.kind = RecentActivity::Kind::SpeedTest;
        // An unparseable stored date gives an invalid QDateTime; the row is kept, with its raw
        // text.
        speed.date = QDateTime::fromString(lastSpeedStat->date, Qt::ISODateWithMs);
        speed.dateText = lastSpeedStat->date;
        speed.download = lastSpeedStat->downloadSpeed;
        speed.upload = lastSpeedStat->uploadSpeed;
        entries << speed;
    }
    if (lastScanTime) {
        RecentActivity scan;
        scan.kind = RecentActivity::Kind::DeviceScan;
        scan.date = *lastScanTime;
        scan.dateText = DateHelper::toTimestamp(*lastScanTime);
        entries << scan;
    }
    // Valid dates come before invalid ones; two invalid dates compare equal, so the stable sort
    // leaves the speed test ahead of the scan.
    std::stable_sort(entries.begin(), entries.end(), [](const RecentActivity &a, const RecentActivity &b) {
        // An unreadable date is invalid and compares as the earliest.
        if (!a.date.isValid() || !b.date.isValid())
            return a.date.isValid() && !b.date.isValid();
        return a.date > b.date;
    });
    return entries;
}
