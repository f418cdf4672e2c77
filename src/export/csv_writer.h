#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A table as CSV by RFC 4180: fields separated by commas, a field quoted only when it holds a comma,
// a double quote, a CR or an LF (inner quotes doubled), lines separated by CR LF and no line end
// after the last. One byte per character (Latin-1); a character outside Latin-1 becomes "?".
QByteArray csvDocument(const QStringList &headers, const QList<QStringList> &rows);

// One field, quoted when it must be.
QString csvField(const QString &value);
