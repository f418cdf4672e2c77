#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// What the fuzz targets share. Each target feeds its input to one reader of outside input and checks
// what the reader promises about its result; a broken promise ends the run like a crash does.
namespace Fuzz {

// The input as the program gets text from a tool, a file or a reply: UTF-8.
QString text(const std::uint8_t *data, std::size_t size);

// The input split at its first line feed: the line (a header value the reader also gets) and the rest.
struct HeadAndBody
{
    QByteArray head;
    QByteArray body;
};
HeadAndBody headAndBody(const std::uint8_t *data, std::size_t size);

// Ends the run, naming the broken promise, when the condition does not hold.
void check(bool condition, const char *promise);

// Six lower-case hexadecimal pairs joined by ":".
bool isNormalizedMac(const QString &text);
// Dotted-decimal IPv4 text as the program writes it (no leading zeros, each part 0-255).
bool isIpv4(const QString &text);
// Trimmed text on one line (or nothing).
bool isOneLineValue(const std::optional<QString> &value);

} // namespace Fuzz
