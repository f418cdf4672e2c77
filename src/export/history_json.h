#pragma once

#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"

#include <QByteArray>
#include <QString>

// A stored record as one JSON object, every stored field under its column's name: numbers as JSON
// numbers (null where a measure is absent or not a finite number), dates in ISO 8601 with the offset
// of the local time zone at that moment (2026-03-07T14:05:09.123+01:00), a scan's addresses as an
// array of texts. UTF-8, no line breaks, so a writer can put one record per line.
namespace HistoryJson {

QByteArray record(const NetworkStat &stat);
QByteArray record(const ScanHistory &scan);

// A stored local timestamp with its zone; text that is not a timestamp is kept as it is.
QString zonedTimestamp(const QString &stored);
// A JSON string literal (quotes included).
QByteArray string(const QString &text);
// A JSON number, or null for NaN and infinities.
QByteArray number(double value);

} // namespace HistoryJson
