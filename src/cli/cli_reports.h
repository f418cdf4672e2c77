#pragma once

#include "cli/cli_table.h"
#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"
#include "core/models/device_model.h"

#include <QList>
#include <QVariantMap>

// The command line's records as tables (cli_table.h), with the keys programs read and the headers
// people read in their language.
namespace CliReports {

// The devices a scan found: ip, mac, name.
CliTable foundDevices(const QList<DeviceModel> &devices);
// One speed test: date, download_speed, upload_speed, ping, idle_latency, jitter, download_latency,
// upload_latency (medians, in ms) and latency_grade; the latency figures absent for a test stored
// before they were measured.
CliTable speedTest(const NetworkStat &stat);
// Stored speed tests: id and the columns of speedTest.
CliTable speedTests(const QList<NetworkStat> &stats);
// Stored scans: id, date, ips, device_count.
CliTable scans(const QList<ScanHistory> &scans);
// Rows of the devices table: id, ip_address, mac_address, manufacturer, hostname, first_seen, last_seen.
CliTable devices(const QList<QVariantMap> &rows);

} // namespace CliReports
