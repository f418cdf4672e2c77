/*
 * Turns text into 48-bit hardware addresses and back. parse accepts the separated or the bare
 * hexadecimal form in either case. toString writes upper-case, colon-separated pairs, and macKey
 * chains the two so that any accepted separated spelling gives the one key devices are matched by.
 */
#include "core/identity/hardware_address.h"

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<HardwareAddress> HardwareAddress::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype step = 0;
    // With 17 characters, positions 2, 5, 8, 11 and 14 must all hold the same separator, so
    // "aa:bb-cc..." fails; the digit pairs then start every three characters.
    if (text.size() == 17) {
        const QChar separator = text[2];
        if (separator != u':' && separator != u'-')
            return std::nullopt;
        for (qsizetype i = 2; i < text.size(); i += 3) {
            if (text[i] != separator)
                return std::nullopt;
        }
        step = 3;
    } else if (text.size() == 12) {
        step = 2;
    } else {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (qsizetype i = 0; i < text.size(); i += step) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Each pair shifts in one byte: "aa-bb-..." gives 0xAA, then 0xAABB, and so on.
        value = value << 8 | static_cast<std::uint64_t>(high << 4 | low);
    }
    return HardwareAddress(value);
}

QString macKey(const QString &mac)
{
    // Only the separated form: twelve digits in a row never name a stored device.
    const QString trimmed = mac.trimmed();
    const std::optional<HardwareAddress> address =
        trimmed.size() == 17 ? HardwareAddress::parse(trimmed) : std::nullopt;
    return address ? address->toString() : QString();
}

QString HardwareAddress::toString() const
{
    QString text;
    text.reserve(17);
    // Shifting from 40 down to 0 writes the six bytes, highest first; 0x0a prints as "0A".
    for (int shift = 40; shift >= 0; shift -= 8) {
        if (!text.isEmpty())
            text += u':';
        text += QString::number((m_value >> shift) & 0xff, 16).rightJustified(2, u'0').toUpper();
    }
    return text;
}
