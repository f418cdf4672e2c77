/*
 * Presents stored speed tests as an eleven-column table: date, ping and the two speeds, then six
 * latency figures and a grade taken from the test's optional latency report. The column table
 * pairs each column with a text function for display and a raw function for the value behind it.
 * The six latency columns share two templates, each instantiated with a small accessor for one
 * figure. The model's overrides only index that table, while the constructor ties the store's
 * speed-test signals to the base class and starts the first read.
 */
#include "core/history/speed_test_table_model.h"

#include "core/dashboard/latency_panel_rules.h"
#include "core/history/history_columns.h"
#include "core/history/history_records.h"
#include "core/history/history_store.h"
#include "core/utils/date_helper.h"

#include <QDateTime>

#include <array>

namespace {

using ColumnSpec = HistoryColumn<NetworkStat>;
using Figure = std::optional<double> (*)(const LatencyReport &);

// Each accessor picks one optional figure from a LatencyReport. Passed as the Figure template
// argument, it decides which figure a latency column shows, and it gives figureText<jitter> and
// its siblings the plain-function shape the column table needs.
std::optional<double> idleMedian(const LatencyReport &report)
{
    return report.idle.median;
}
std::optional<double> jitter(const LatencyReport &report)
{
    return report.jitter;
}
std::optional<double> downloadMedian(const LatencyReport &report)
{
    return report.download.median;
}
std::optional<double> downloadP90(const LatencyReport &report)
{
    return report.download.p90;
}
std::optional<double> uploadMedian(const LatencyReport &report)
{
    return report.upload.median;
}
std::optional<double> uploadP90(const LatencyReport &report)
{
    return report.upload.p90;
}

// A test stored before latency was measured has an empty cell and no value; a figure the test could
// not take (its samples failed) reads as a dash, also without a value. Never 0.
template <Figure figure> QString figureText(const NetworkStat &stat)
{
    return stat.latency ? LatencyPanelRules::milliseconds(figure(*stat.latency)) : QString();
}
template <Figure figure> QVariant figureRaw(const NetworkStat &stat)
{
    // A missing report and a missing figure both end up as nullopt here, so the raw value is an
    // invalid QVariant in either case.
    const std::optional<double> value = stat.latency ? figure(*stat.latency) : std::nullopt;
    return value ? QVariant(*value) : QVariant();
}

QString gradeText(const NetworkStat &stat)
{
    return stat.latency ? LatencyPanelRules::gradeLabel(*stat.latency) : QString();
}
QVariant gradeRaw(const NetworkStat &stat)
{
    // The raw grade is the grade's text from LatencyGrades, not the enum itself. It is empty when
    // there is no report or the verdict carries no grade; the display text comes from gradeLabel
    // instead.
    const std::optional<LatencyGrade> grade = stat.latency ? stat.latency->verdict().grade : std::nullopt;
    return grade ? QVariant(LatencyGrades::text(*grade)) : QVariant();
}

// In the order of SpeedTestTableModel::Column.
const std::array<ColumnSpec, SpeedTestTableModel::ColumnCount> columns = {{
    {"date", 150, 90, false, [](const NetworkStat &stat) { return HistoryRecords::dateText(stat.date); },
     [](const NetworkStat &stat) -> QVariant { return DateHelper::parse(stat.date); }},
    {"ping", 100, 50, false, [](const NetworkStat &stat) { return HistoryRecords::pingText(stat.ping); },
     [](const NetworkStat &stat) -> QVariant { return stat.ping; }},
    {"download", std::nullopt, 100, false,
     [](const NetworkStat &stat) { return HistoryRecords::speedText(stat.downloadSpeed); },
     [](const NetworkStat &stat) -> QVariant { return stat.downloadSpeed; }},
    {"upload", std::nullopt, 100, false,
     [](const NetworkStat &stat) { return HistoryRecords::speedText(stat.uploadSpeed); },
     [](const NetworkStat &stat) -> QVariant { return stat.uploadSpeed; }},
    {"historyIdleLatency", 90, 70, true, figureText<idleMedian>, figureRaw<idleMedian>, "latencyIdle"},
    {"latencyJitter", 80, 70, true, figureText<jitter>, figureRaw<jitter>, "latencyJitter"},
    {"historyDownloadLatency", 90, 70, true, figureText<downloadMedian>, figureRaw<downloadMedian>,
     "historyDownloadLatencyFull"},
    {"historyDownloadLatencyP90", 80, 70, true, figureText<downloadP90>, figureRaw<downloadP90>,
     "historyDownloadLatencyP90Full"},
    {"historyUploadLatency", 90, 70, true, figureText<uploadMedian>, figureRaw<uploadMedian>,
     "historyUploadLatencyFull"},
    {"historyUploadLatencyP90", 80, 70, true, figureText<uploadP90>, figureRaw<uploadP90>,
     "historyUploadLatencyP90Full"},
    {"historyLatencyGrade", 70, std::nullopt, false, gradeText, gradeRaw, "latencyGrade"},
}};

} // namespace

SpeedTestTableModel::SpeedTestTableModel(HistoryStore *store, QObject *parent)
    : PagedHistoryModel(store, parent)
{
    connect(store, &HistoryStore::speedTestAdded, this,
            [this](const NetworkStat &stat) { recordAdded(stat); });
    connect(store, &HistoryStore::speedTestRemoved, this, [this](qint64 id) { recordRemoved(id); });
    connect(store, &HistoryStore::speedTestsTrimmed, this,
            [this](const QString &cutoff) { recordsTrimmed(cutoff); });
    connect(store, &HistoryStore::cleared, this, [this] { restart(); });
    startReading();
}

int SpeedTestTableModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no columns.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SpeedTestTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return rowHeaderData(section, role);
    if (section < 0 || section >= ColumnCount)
        return {};
    const ColumnSpec &column = columns[section];
    // Unlike the scan table, this passes a tooltip key as well; the date, ping and speed entries
    // give none, so theirs stays at its default.
    return HistoryColumns::headerData(column.titleKey, column.width, column.minimumWidth, role,
                                      column.toolTipKey);
}

QString SpeedTestTableModel::text(const NetworkStat &stat, int column) const
{
    return columns[column].text(stat);
}

QVariant SpeedTestTableModel::raw(const NetworkStat &stat, int column) const
{
    return columns[column].raw(stat);
}

Qt::Alignment SpeedTestTableModel::alignment(int column) const
{
    // Only the six latency figures are right-aligned; date, ping, the speeds and the grade are
    // left-aligned.
    return (columns[column].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QCoro::Task<QList<NetworkStat>> SpeedTestTableModel::readPage(HistoryStore &store,
                                                              std::optional<HistoryKey> after, int limit)
{
    // Paging works as for scans, read from the speed-test side of the store: the records after
    // `after`, at most `limit` of them.
    return store.speedTestPage(std::move(after), limit);
}
