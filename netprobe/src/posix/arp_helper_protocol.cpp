// The helper's lines: written by the helper, read by the library (arp_helper_protocol.h).
#include "arp_helper_protocol.h"

#include <cstdio>
#include <cstring>

namespace netprobe::arp_helper {

namespace {

// Walks the text without ever reading past its end.
struct Cursor
{
    // Current read position; it only moves forward, and end stays one past the last byte of the
    // line.
    const char *at;
    const char *end;

    // Consumes word only when enough bytes remain and all of them match, so a short tail is never
    // read past end; on a mismatch the cursor is left unmoved.
    bool take(const char *word)
    {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end - at) < n || std::memcmp(at, word, n) != 0)
            return false;
        at += n;
        return true;
    }
    bool done() const { return at == end; }
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A decimal octet: 1 to 3 digits, no leading zero, at most 255.
bool takeOctet(Cursor &c, unsigned *octet)
{
    unsigned value = 0;
    int digits = 0;
    while (c.at < c.end && *c.at >= '0' && *c.at <= '9' && digits < 3) {
        // A second digit after a leading 0 fails, so "01" is rejected while "0" alone is accepted.
        if (digits == 1 && value == 0)
            return false;
        value = value * 10 + static_cast<unsigned>(*c.at - '0');
        ++c.at;
        ++digits;
    }
    // A digit left over after three fails the octet, so "2555" is rejected rather than read as 255
    // followed by "5"; "256" fails on value.
    if (digits == 0 || value > 255 || (c.at < c.end && *c.at >= '0' && *c.at <= '9'))
        return false;
    *octet = value;
    return true;
}

bool takeAddress(Cursor &c, platform::Ipv4 *address)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) {
        unsigned octet = 0;
        if ((i > 0 && !c.take(".")) || !takeOctet(c, &octet))
            return false;
        bytes[i] = static_cast<unsigned char>(octet);
    }
    // Octets are stored in text order, first octet at the lowest byte, which gives network byte
    // order.
    std::memcpy(address, bytes, 4);
    return true;
}

bool takeHardware(Cursor &c, unsigned char *hardware, unsigned long *length)
{
    unsigned long n = 0;
    if (c.take("-")) {
        *length = 0;
        return true;
    }
    do {
        // A ninth byte, or fewer than two characters left, makes the whole hardware address
        // invalid.
        if (n == 8 || c.end - c.at < 2)
            return false;
        const int high = hexDigit(c.at[0]);
        const int low = hexDigit(c.at[1]);
        if (high < 0 || low < 0)
            return false;
        // Two hex digits make one byte, e.g. "1f" gives 1*16+15 = 31.
        hardware[n++] = static_cast<unsigned char>(high * 16 + low);
        c.at += 2;
    } while (c.take(":"));
    *length = n;
    return true;
}

} // namespace

Line parseLine(const char *text, std::size_t length)
{
    Line line;
    // The length here excludes "\n", so it must stay below kMaxLine for the full line to fit.
    if (!text || length >= kMaxLine)
        return line;
    Cursor c{text, text + length};
    if (c.take("done")) {
        if (c.done())
            line.kind = LineKind::Done;
    } else if (c.take("silent ")) {
        if (takeAddress(c, &line.address) && c.done())
            line.kind = LineKind::Silent;
    } else if (c.take("answer ")) {
        if (takeAddress(c, &line.address) && c.take(" ") && takeHardware(c, line.hardware, &line.length) &&
            c.done())
            line.kind = LineKind::Answer;
    }
    // Resets every field, so a line that fails part-way carries no partial address or hardware.
    if (line.kind == LineKind::Malformed)
        line = Line{};
    return line;
}

std::size_t formatLine(const platform::ArpQuery &query, char *out)
{
    unsigned char a[4];
    std::memcpy(a, &query.address, 4);
    int n = 0;
    if (!query.answered) {
        n = std::snprintf(out, kMaxLine, "silent %u.%u.%u.%u\n", a[0], a[1], a[2], a[3]);
    } else {
        n = std::snprintf(out, kMaxLine, "answer %u.%u.%u.%u ", a[0], a[1], a[2], a[3]);
        const unsigned long length = query.length <= 8 ? query.length : 8;
        if (length == 0)
            n += std::snprintf(out + n, kMaxLine - static_cast<std::size_t>(n), "-");
        for (unsigned long i = 0; i < length; ++i)
            n += std::snprintf(out + n, kMaxLine - static_cast<std::size_t>(n), i ? ":%02x" : "%02x",
                               query.hardware[i]);
        n += std::snprintf(out + n, kMaxLine - static_cast<std::size_t>(n), "\n");
    }
    return static_cast<std::size_t>(n);
}

} // namespace netprobe::arp_helper
