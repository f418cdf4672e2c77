#pragma once

#include "core/database/models/network_stat.h"
#include "core/history/history_table_model.h"

// The stored speed tests as a table, newest first, read from the store a page at a time.
//
// A column is added in one place: a value in Column and its line in the column table
// (speed_test_table_model.cpp), which gives its title, width, text and raw value.
class SpeedTestTableModel : public PagedHistoryModel<NetworkStat>
{
    Q_OBJECT
public:
    // The latency columns are empty for a test stored before latency was measured.
    enum Column {
        Date,
        Ping,
        Download,
        Upload,
        IdleLatency,
        Jitter,
        DownloadLatency,
        DownloadLatencyP90,
        UploadLatency,
        UploadLatencyP90,
        Grade,
        ColumnCount
    };

    // Starts reading the first page at once.
    explicit SpeedTestTableModel(HistoryStore *store, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QString text(const NetworkStat &stat, int column) const override;
    QVariant raw(const NetworkStat &stat, int column) const override;
    Qt::Alignment alignment(int column) const override;
    QCoro::Task<QList<NetworkStat>> readPage(HistoryStore &store, std::optional<HistoryKey> after,
                                             int limit) override;
};
