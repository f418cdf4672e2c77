/*
 * Checks the ARP helper's two command-line words and writes a HelperArguments only when both pass.
 * parseInterfaceName and parseBase each stop at the first byte they refuse, and out is written
 * only after both succeed.
 */
#include "helper_arguments.h"

#include <cstring>

namespace {

bool parseInterfaceName(const char *text, char (&name)[16])
{
    const std::size_t length = std::strlen(text);
    // A length of 16 or more is refused, which leaves room for the terminating NUL in the 16-byte
    // array, so 15 bytes is the longest name.
    if (length == 0 || length >= sizeof name || std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '/' || c == ':' || c <= ' ' || c == 0x7F)
            return false;
    }
    std::memcpy(name, text, length + 1);
    return true;
}

bool parseBase(const char *text, unsigned char (&base)[3])
{
    const char *p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && *p++ != '.')
            return false;
        unsigned value = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
            // A second digit after a zero is refused, so "0" passes but "01" does not; a fourth
            // digit is refused before it is added. Example: "192.168.1" gives 192, 168, 1.
            if (digits == 3 || (digits == 1 && value == 0))
                return false;
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        if (digits == 0 || value > 255)
            return false;
        base[i] = static_cast<unsigned char>(value);
    }
    // Anything after the third octet is refused, such as ".5" or a trailing space.
    return *p == '\0';
}

} // namespace

bool parseHelperArguments(int argc, const char *const *argv, HelperArguments *out)
{
    if (argc != 3 || !argv || !argv[1] || !argv[2])
        return false;
    HelperArguments parsed;
    if (!parseInterfaceName(argv[1], parsed.interfaceName) || !parseBase(argv[2], parsed.base))
        return false;
    *out = parsed;
    return true;
}
