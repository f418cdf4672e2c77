#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Names that come from the network (or from a person) made safe to show: no control characters, no
// characters that reorder the text around them (bidirectional overrides and isolates), no invisible
// formatting, white space collapsed, the length capped. Such names are only ever shown or bound as
// query parameters: never part of SQL text, a path or a command.
namespace NameText {

constexpr qsizetype maxLength = 64; // characters (code points)

QString clean(QStringView text, qsizetype limit = maxLength);
// UTF-8 bytes; invalid sequences become U+FFFD before cleaning.
QString cleanUtf8(QByteArrayView bytes, qsizetype limit = maxLength);

} // namespace NameText
