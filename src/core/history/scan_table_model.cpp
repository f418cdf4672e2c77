/*
 * Presents stored scans as a three-column table on top of PagedHistoryModel. A static column table
 * gives each column its title key, widths, display text, raw value and alignment, and each
 * override simply indexes it by column number. The constructor forwards the store's scan-added,
 * scan-removed, scans-trimmed and cleared signals to the base class's handlers, then starts the
 * first read. readPage is how the base class asks for each further page.
 */
#include "core/history/scan_table_model.h"

#include "core/history/history_columns.h"
#include "core/history/history_records.h"
#include "core/history/history_store.h"
#include "core/utils/date_helper.h"

#include <QDateTime>

#include <array>

namespace {

using ColumnSpec = HistoryColumn<ScanHistory>;

// In the order of ScanTableModel::Column.
const std::array<ColumnSpec, ScanTableModel::ColumnCount> columns = {{
    {"dateAndTime", 200, std::nullopt, false,
     [](const ScanHistory &scan) { return HistoryRecords::dateText(scan.date); },
     [](const ScanHistory &scan) -> QVariant { return DateHelper::parse(scan.date); }},
    {"quantity", 100, std::nullopt, true,
     [](const ScanHistory &scan) { return QString::number(scan.deviceCount()); },
     [](const ScanHistory &scan) -> QVariant { return scan.deviceCount(); }},
    {"ipList", 460, 460, false, [](const ScanHistory &scan) { return scan.ips; },
     [](const ScanHistory &scan) -> QVariant { return HistoryRecords::addresses(scan.ips); }},
}};

} // namespace

ScanTableModel::ScanTableModel(HistoryStore *store, QObject *parent) : PagedHistoryModel(store, parent)
{
    // Each store signal goes through a lambda that hands the record, id or cutoff to the base
    // class's handler; this object is the context, so the connections end with it.
    connect(store, &HistoryStore::scanAdded, this, [this](const ScanHistory &scan) { recordAdded(scan); });
    connect(store, &HistoryStore::scanRemoved, this, [this](qint64 id) { recordRemoved(id); });
    connect(store, &HistoryStore::scansTrimmed, this,
            [this](const QString &cutoff) { recordsTrimmed(cutoff); });
    connect(store, &HistoryStore::cleared, this, [this] { restart(); });
    startReading();
}

int ScanTableModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has columns, and any valid parent has none.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return rowHeaderData(section, role);
    // Sections outside the column table give an empty variant instead of indexing past the array.
    if (section < 0 || section >= ColumnCount)
        return {};
    const ColumnSpec &column = columns[section];
    return HistoryColumns::headerData(column.titleKey, column.width, column.minimumWidth, role);
}

QString ScanTableModel::text(const ScanHistory &scan, int column) const
{
    return columns[column].text(scan);
}

QVariant ScanTableModel::raw(const ScanHistory &scan, int column) const
{
    return columns[column].raw(scan);
}

Qt::Alignment ScanTableModel::alignment(int column) const
{
    // Numeric columns, here only the device count, are right-aligned and the rest left-aligned;
    // all are centred vertically.
    return (columns[column].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QCoro::Task<QList<ScanHistory>> ScanTableModel::readPage(HistoryStore &store, std::optional<HistoryKey> after,
                                                         int limit)
{
    // `after` is the key of the last record already read and is empty for the first page; at most
    // `limit` records come back.
    return store.scanPage(std::move(after), limit);
}
