#pragma once

#include "core/database/models/scan_history.h"
#include "core/history/history_table_model.h"

// The stored scans as a table, newest first, read from the store a page at a time.
class ScanTableModel : public PagedHistoryModel<ScanHistory>
{
    Q_OBJECT
public:
    enum Column { Date, Count, Ips, ColumnCount };

    // Starts reading the first page at once.
    explicit ScanTableModel(HistoryStore *store, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QString text(const ScanHistory &scan, int column) const override;
    QVariant raw(const ScanHistory &scan, int column) const override;
    Qt::Alignment alignment(int column) const override;
    QCoro::Task<QList<ScanHistory>> readPage(HistoryStore &store, std::optional<HistoryKey> after,
                                             int limit) override;
};
