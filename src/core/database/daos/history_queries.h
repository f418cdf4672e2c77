#pragma once

#include "core/database/models/history_key.h"

#include <QString>
#include <QVariantList>

#include <optional>

// The statements both history tables (network_stats, scan_history) are read and trimmed with. Rows
// are listed newest first by date, then by row id, which the date index serves without sorting
// (SQLite keeps the row id in every index). `table` is one of ours, never outside text.
namespace HistoryQueries {

struct Statement
{
    QString sql;
    QVariantList params;
};

// Every row, newest first (append " LIMIT ?" for the newest few).
QString newestFirst(const QString &table);
// The record stored last, whatever its date says (a clock set back dates it before older ones).
QString lastStored(const QString &table);
// At most `limit` rows after `after` (from the newest when absent): keyset paging, so the cost of a
// page does not grow with how far down it lies.
Statement page(const QString &table, const std::optional<HistoryKey> &after, int limit);
// One row, column "n".
QString count(const QString &table);
// At most `limit` of the rows dated before `cutoff`, oldest first.
Statement deleteOlderThan(const QString &table, const QString &cutoff, int limit);

} // namespace HistoryQueries
