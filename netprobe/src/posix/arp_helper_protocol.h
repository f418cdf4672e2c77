#pragma once

#include "platform.h"

#include <cstddef>

// What the ARP helper program (netprobe/helper) tells the library on its standard output: one line
// per address of the sweep once it has settled, in the order they settled, then one last line.
//   "answer 192.168.1.20 02:18:00:00:00:14"   the address answered with that hardware address
//   "silent 192.168.1.21"                     it had every try without an answer
//   "done"                                    the sweep is over
// Lines end with "\n". Hardware addresses are 1 to 8 bytes of two hex digits joined by ":", or "-" for
// an answer that carried none.
namespace netprobe::arp_helper {

// The program's file name, in the library's folder or in <prefix>/libexec/lanorix.
inline constexpr const char *kProgramName = "lanorix-arp-helper";
// The helper ends by itself within this many seconds (a sweep takes under 3); the library waits a
// second longer before it takes a helper for failed.
inline constexpr int kHelperSeconds = 4;
// No line is longer, "\n" included.
inline constexpr std::size_t kMaxLine = 64;

enum class LineKind { Answer, Silent, Done, Malformed };

struct Line
{
    LineKind kind = LineKind::Malformed;
    platform::Ipv4 address = 0; // network byte order
    unsigned char hardware[8] = {};
    unsigned long length = 0; // of the hardware address
};

// Reads one line given without its "\n". Anything but the three forms above, exactly, is Malformed.
// Pure: no allocation, no system call, never reads past text + length.
Line parseLine(const char *text, std::size_t length);

// Writes the line of a settled query, "\n" included, into `out` (kMaxLine bytes); returns its length.
std::size_t formatLine(const platform::ArpQuery &query, char *out);

} // namespace netprobe::arp_helper
