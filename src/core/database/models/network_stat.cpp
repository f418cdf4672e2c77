/*
 * Maps a speed test record to and from a column-keyed map for the network_stats table, and lists
 * that table's columns with their SQL types. The latency columns come from one table of three
 * windows (idle, download, upload). Each window pairs a column prefix with a pointer to its
 * summary inside LatencyReport, so the writer, the reader and the column lists name the same
 * columns. Absent figures travel as typed null values, so a test without a measurement stores NULL
 * rather than 0. A row whose idle sample count is NULL reads back with no latency report at all.
 */
#include "core/database/models/network_stat.h"

#include "core/database/models/model_fields.h"

#include <array>

namespace {

// Each window's four columns share its prefix: "<prefix>_latency", "..._p90", "..._samples", "..._failed".
struct WindowColumns
{
    const char *prefix;
    LatencyWindowSummary LatencyReport::*summary;
};

// The order here is the table order of the latency columns: each window adds its four columns
// before the next window starts.
constexpr std::array<WindowColumns, 3> windows{{
    {"idle", &LatencyReport::idle},
    {"download", &LatencyReport::download},
    {"upload", &LatencyReport::upload},
}};

// Names a column from a window and a suffix: the idle window with "_p90" gives "idle_latency_p90",
// and with "" gives "idle_latency".
QString column(const WindowColumns &window, const char *suffix)
{
    return QString::fromLatin1(window.prefix) + QStringLiteral("_latency") + QString::fromLatin1(suffix);
}

// A missing figure becomes a null value of type double, which is stored as SQL NULL rather than 0.
QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

const QString jitterColumn = QStringLiteral("jitter");
const QString gradeColumn = QStringLiteral("latency_grade");

void writeLatency(const LatencyReport &report, QVariantMap &map)
{
    for (const WindowColumns &window : windows) {
        const LatencyWindowSummary &summary = report.*window.summary;
        map.insert(column(window, ""), optionalValue(summary.median));
        map.insert(column(window, "_p90"), optionalValue(summary.p90));
        map.insert(column(window, "_samples"), summary.samples);
        map.insert(column(window, "_failed"), summary.failed);
    }
    map.insert(jitterColumn, optionalValue(report.jitter));
    // The grade is not a figure held in the report; it is taken from the report's verdict and
    // written as its text, or as a null string when the verdict has no grade.
    const std::optional<LatencyGrade> grade = report.verdict().grade;
    map.insert(gradeColumn,
               grade ? QVariant(LatencyGrades::text(*grade)) : QVariant(QMetaType::fromType<QString>()));
}

std::optional<LatencyReport> readLatency(const QVariantMap &map)
{
    // Every test stored with latency figures has its idle sample count.
    if (map.value(column(windows[0], "_samples")).isNull())
        return std::nullopt;
    LatencyReport report;
    for (const WindowColumns &window : windows) {
        LatencyWindowSummary &summary = report.*window.summary;
        summary.median = ModelFields::optionalNumber(map, column(window, ""));
        summary.p90 = ModelFields::optionalNumber(map, column(window, "_p90"));
        // Sample and failure counts that are NULL read as 0, while the median and p90 stay absent.
        summary.samples =
            static_cast<int>(ModelFields::optionalNumber(map, column(window, "_samples")).value_or(0));
        summary.failed =
            static_cast<int>(ModelFields::optionalNumber(map, column(window, "_failed")).value_or(0));
    }
    report.jitter = ModelFields::optionalNumber(map, jitterColumn);
    return report;
}

} // namespace

const QList<std::pair<QString, QString>> &NetworkStat::latencyColumns()
{
    // Built once, on the first call: three windows of four columns each, then jitter and grade,
    // which makes fourteen entries.
    static const QList<std::pair<QString, QString>> columns = [] {
        QList<std::pair<QString, QString>> list;
        for (const WindowColumns &window : windows) {
            list.append({column(window, ""), QStringLiteral("REAL")});
            list.append({column(window, "_p90"), QStringLiteral("REAL")});
            list.append({column(window, "_samples"), QStringLiteral("INTEGER")});
            list.append({column(window, "_failed"), QStringLiteral("INTEGER")});
        }
        list.append({jitterColumn, QStringLiteral("REAL")});
        list.append({gradeColumn, QStringLiteral("TEXT")});
        return list;
    }();
    return columns;
}

const QList<std::pair<QString, QString>> &NetworkStat::columns()
{
    static const QList<std::pair<QString, QString>> all = [] {
        QList<std::pair<QString, QString>> list = {
            {QStringLiteral("id"), QStringLiteral("INTEGER")},
            {QStringLiteral("date"), QStringLiteral("TEXT")},
            {QStringLiteral("download_speed"), QStringLiteral("REAL")},
            {QStringLiteral("upload_speed"), QStringLiteral("REAL")},
            {QStringLiteral("ping"), QStringLiteral("REAL")},
            {QStringLiteral("availability_percent"), QStringLiteral("REAL")},
            {QStringLiteral("total_traffic_mb"), QStringLiteral("REAL")},
            {QStringLiteral("created_at"), QStringLiteral("TEXT")},
        };
        // The eight base columns come first, so the full list holds 22 entries.
        list.append(latencyColumns());
        return list;
    }();
    return all;
}

QVariantMap NetworkStat::toMap() const
{
    QVariantMap map{
        {QStringLiteral("id"), ModelFields::idValue(id)},
        {QStringLiteral("date"), date},
        {QStringLiteral("download_speed"), downloadSpeed},
        {QStringLiteral("upload_speed"), uploadSpeed},
        {QStringLiteral("ping"), ping},
        {QStringLiteral("availability_percent"), availabilityPercent},
        {QStringLiteral("total_traffic_mb"), totalTrafficMb},
        {QStringLiteral("created_at"), createdAt},
    };
    // Without latency figures the map holds only the eight base keys; the latency keys are left
    // out, not set to null.
    if (latency)
        writeLatency(*latency, map);
    return map;
}

NetworkStat NetworkStat::fromMap(const QVariantMap &map)
{
    NetworkStat stat;
    stat.id = ModelFields::optionalId(map);
    stat.date = ModelFields::text(map, QStringLiteral("date"));
    stat.downloadSpeed = ModelFields::number(map, QStringLiteral("download_speed"));
    stat.uploadSpeed = ModelFields::number(map, QStringLiteral("upload_speed"));
    stat.ping =
        map.value(QStringLiteral("ping")).isNull() ? 0.0 : ModelFields::number(map, QStringLiteral("ping"));
    stat.availabilityPercent = ModelFields::number(map, QStringLiteral("availability_percent"));
    stat.totalTrafficMb = ModelFields::number(map, QStringLiteral("total_traffic_mb"));
    stat.createdAt = ModelFields::text(map, QStringLiteral("created_at"));
    stat.latency = readLatency(map);
    return stat;
}
