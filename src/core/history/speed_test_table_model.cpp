#include "core/history/speed_test_table_model.h"

#include "core/history/history_columns.h"
#include "core/history/history_records.h"
#include "core/history/history_store.h"
#include "core/utils/date_helper.h"

#include <QDateTime>

#include <array>

namespace {

using ColumnSpec = HistoryColumn<NetworkStat>;

// In the order of SpeedTestTableModel::Column.
const std::array<ColumnSpec, SpeedTestTableModel::ColumnCount> columns = {{
    {"date", 150, std::nullopt, false,
     [](const NetworkStat &stat) { return HistoryRecords::dateText(stat.date); },
     [](const NetworkStat &stat) -> QVariant { return DateHelper::parse(stat.date); }},
    {"ping", 100, std::nullopt, false,
     [](const NetworkStat &stat) { return HistoryRecords::pingText(stat.ping); },
     [](const NetworkStat &stat) -> QVariant { return stat.ping; }},
    {"download", std::nullopt, std::nullopt, false,
     [](const NetworkStat &stat) { return HistoryRecords::speedText(stat.downloadSpeed); },
     [](const NetworkStat &stat) -> QVariant { return stat.downloadSpeed; }},
    {"upload", std::nullopt, std::nullopt, false,
     [](const NetworkStat &stat) { return HistoryRecords::speedText(stat.uploadSpeed); },
     [](const NetworkStat &stat) -> QVariant { return stat.uploadSpeed; }},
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
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SpeedTestTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return rowHeaderData(section, role);
    if (section < 0 || section >= ColumnCount)
        return {};
    const ColumnSpec &column = columns[section];
    return HistoryColumns::headerData(column.titleKey, column.width, column.minimumWidth, role);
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
    return (columns[column].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QCoro::Task<QList<NetworkStat>> SpeedTestTableModel::readPage(HistoryStore &store,
                                                              std::optional<HistoryKey> after, int limit)
{
    return store.speedTestPage(std::move(after), limit);
}
