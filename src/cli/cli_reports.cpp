/*
 * Builds CliTables from stored records. Each column pairs a machine key with a header translated
 * when the table is built, and each row lists its values in the columns' order. The single-test
 * and history tables share speedColumns and speedValues, so both carry the same nine speed
 * columns. Figures that are missing become null QVariants, which the renderer shows as absent.
 */
#include "cli/cli_reports.h"

#include "core/i18n/i18n.h"

namespace {

using Kind = CliColumn::Kind;

CliColumn column(const char *key, const char *headerKey, Kind kind = Kind::Text)
{
    // The header is translated at this call, in the language loaded before the command ran.
    return CliColumn{QString::fromLatin1(key), I18n::t(QString::fromLatin1(headerKey)), kind};
}

// The stored columns of a speed test; the latency figures are absent for a test stored before they
// were measured.
QList<CliColumn> speedColumns()
{
    return {column("date", "date", Kind::Timestamp),
            column("download_speed", "cliDownloadMbps", Kind::Rate),
            column("upload_speed", "cliUploadMbps", Kind::Rate),
            column("ping", "cliPingMs", Kind::Milliseconds),
            column("idle_latency", "cliIdleLatencyMs", Kind::Milliseconds),
            column("jitter", "cliJitterMs", Kind::Milliseconds),
            column("download_latency", "cliDownloadLatencyMs", Kind::Milliseconds),
            column("upload_latency", "cliUploadLatencyMs", Kind::Milliseconds),
            column("latency_grade", "latencyGrade")};
}

QVariant optional(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantList speedValues(const NetworkStat &stat)
{
    // These four values are always present: date, download, upload and ping.
    const QVariantList values{stat.date, stat.downloadSpeed, stat.uploadSpeed, stat.ping};
    if (!stat.latency)
        return values + QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    const LatencyReport &latency = *stat.latency;
    // The grade comes from the latency verdict; when it is absent, the last cell is null.
    const std::optional<LatencyGrade> grade = latency.verdict().grade;
    return values + QVariantList{optional(latency.idle.median), optional(latency.jitter),
                                 optional(latency.download.median), optional(latency.upload.median),
                                 grade ? QVariant(LatencyGrades::text(*grade)) : QVariant()};
}

QVariant id(const std::optional<qint64> &id)
{
    // A missing id becomes a null cell.
    return id ? QVariant(*id) : QVariant();
}

} // namespace

namespace CliReports {

CliTable foundDevices(const QList<DeviceModel> &devices)
{
    CliTable table;
    table.columns = {column("ip", "ipAddress"), column("mac", "cliMacAddress"), column("name", "cliName")};
    for (const DeviceModel &device : devices)
        table.rows << QVariantList{device.ip, device.mac, device.name};
    return table;
}

CliTable speedTest(const NetworkStat &stat)
{
    CliTable table;
    table.columns = speedColumns();
    table.rows << speedValues(stat);
    // Marks the table as one record: an object in JSON and "header: value" lines for people.
    table.single = true;
    return table;
}

CliTable speedTests(const QList<NetworkStat> &stats)
{
    CliTable table;
    // The id is put in front of both the columns and each row, so the value indexes still match.
    table.columns = QList<CliColumn>{column("id", "cliId", Kind::Integer)} + speedColumns();
    for (const NetworkStat &stat : stats)
        table.rows << QVariantList{id(stat.id)} + speedValues(stat);
    return table;
}

CliTable scans(const QList<ScanHistory> &scans)
{
    CliTable table;
    table.columns = {column("id", "cliId", Kind::Integer), column("date", "date", Kind::Timestamp),
                     column("device_count", "devices", Kind::Integer), column("ips", "ipList")};
    for (const ScanHistory &scan : scans)
        table.rows << QVariantList{id(scan.id), scan.date, scan.deviceCount(), scan.ips};
    return table;
}

CliTable devices(const QList<QVariantMap> &rows)
{
    CliTable table;
    table.columns = {column("id", "cliId", Kind::Integer),
                     column("ip_address", "ipAddress"),
                     column("mac_address", "cliMacAddress"),
                     column("manufacturer", "cliManufacturer"),
                     column("hostname", "cliHostname"),
                     column("first_seen", "cliFirstSeen", Kind::Timestamp),
                     column("last_seen", "cliLastSeen", Kind::Timestamp)};
    for (const QVariantMap &row : rows) {
        QVariantList values;
        // Each value is looked up by the column's key, so a key missing from the row gives a null,
        // and row entries with no column are dropped.
        for (const CliColumn &c : table.columns)
            values << row.value(c.key);
        table.rows << values;
    }
    return table;
}

} // namespace CliReports
