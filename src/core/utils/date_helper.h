#pragma once

#include <QDateTime>
#include <QString>

// Stored timestamps: local time, ISO 8601 without a zone, milliseconds always and microseconds when not
// zero (2025-03-07T14:05:09.123456), so that they sort by time when compared as text.
class DateHelper
{
public:
    // "dd/MM HH:mm" of a stored timestamp; throws std::invalid_argument for text that is not one.
    static QString formatDate(const QString &timestamp);
    // The local date and time of a stored timestamp; invalid for text that is not one.
    static QDateTime parse(const QString &timestamp);

    // The current local time as a stored timestamp.
    static QString timestampNow();
    // `microseconds` is the part below the millisecond (0 to 999).
    static QString toTimestamp(const QDateTime &localTime, int microseconds = 0);
};
