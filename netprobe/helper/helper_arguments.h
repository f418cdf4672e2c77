#pragma once

// The ARP helper's command line: an interface name and the first three octets of a /24, nothing else.
// Kept apart from everything that touches the system, so that it can be read and fuzzed on its own.

struct HelperArguments
{
    char interfaceName[16] = {}; // as Linux allows it: 1 to 15 bytes
    unsigned char base[3] = {};  // "192.168.1" gives 192, 168, 1
};

// argv[1] must be an interface name Linux would accept (not "." or "..", no "/", ":" or white space,
// 1 to 15 bytes) and argv[2] three decimal octets joined by "." (no sign, no leading zero, no
// trailing dot). Anything more, less or else is refused. Pure: reads only argv.
bool parseHelperArguments(int argc, const char *const *argv, HelperArguments *out);
