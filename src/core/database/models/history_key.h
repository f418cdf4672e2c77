#pragma once

#include <QString>

// Where a stored record stands in a history read newest first: by date, then by row id (the later
// row first among equal dates). Pages of a history continue after the key of their last record.
struct HistoryKey
{
    QString date;
    qint64 id = 0;

    // Whether a record with this key is listed before one with `other` (it is newer).
    bool isBefore(const HistoryKey &other) const
    {
        return date != other.date ? date > other.date : id > other.id;
    }
    bool operator==(const HistoryKey &other) const = default;
};
