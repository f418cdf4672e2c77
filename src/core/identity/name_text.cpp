/*
 * Cleans names code point by code point: surrogate pairs are joined and lone halves dropped, runs
 * of blanks become one space, controls and hidden formatting are dropped, and output stops at the
 * limit counted in code points. No space is ever leading, and trailing ones are chopped.
 */
#include "core/identity/name_text.h"

namespace {

// Characters that change the direction or the shaping of the text around them, and other
// invisible formatting. Zero-width (non-)joiners stay: scripts and emoji need them.
bool isHidden(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return false;
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
        c == 0x061C)
        return true;
    // (c & 0xFFFE) == 0xFFFE matches the last two code points of every plane, such as U+FFFE and
    // U+1FFFF.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) // noncharacters
        return true;
    return QChar::category(c) == QChar::Other_Format;
}

bool isBlank(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C;
    }
}

} // namespace

QString NameText::clean(QStringView text, qsizetype limit)
{
    QString out;
    // Twice the limit leaves room for a limit made of surrogate pairs; the input's length caps it.
    out.reserve(std::min(text.size(), limit * 2));
    qsizetype characters = 0;
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size() && characters < limit; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            continue; // half of a pair: not a character
        }
        if (isBlank(c)) {
            // Blanks before any kept character set nothing, so leading blanks vanish, and a run of
            // blanks yields one space.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (QChar::category(c) == QChar::Other_Control || isHidden(c))
            continue;
        if (pendingSpace) {
            out += u' ';
            ++characters;
            pendingSpace = false;
            // The space counts toward the limit; with limit 4, "abc d" adds the space as the
            // fourth character and stops, and the chop below leaves "abc".
            if (characters >= limit)
                break;
        }
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(static_cast<char16_t>(c));
        }
        ++characters;
    }
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QString NameText::cleanUtf8(QByteArrayView bytes, qsizetype limit)
{
    return clean(QString::fromUtf8(bytes), limit);
}
