// What the ARP helper program writes on its standard output, line by line, as the library reads it.
#include "fuzz_support.h"
#include "posix/arp_helper_protocol.h"

#include <cctype>
#include <cstring>
#include <string>

namespace helper = netprobe::arp_helper;

namespace {

void checkLine(const char *text, std::size_t length)
{
    const helper::Line line = helper::parseLine(text, length);
    if (line.kind == helper::LineKind::Malformed)
        return;
    if (line.kind == helper::LineKind::Done) {
        Fuzz::check(std::string(text, length) == "done", "only \"done\" ends the sweep");
        return;
    }
    Fuzz::check(line.length <= 8, "a hardware address holds at most 8 bytes");
    // The reader takes exactly what the helper writes (hexadecimal digits in either case).
    netprobe::platform::ArpQuery query;
    query.address = line.address;
    query.answered = line.kind == helper::LineKind::Answer;
    query.settled = true;
    std::memcpy(query.hardware, line.hardware, sizeof query.hardware);
    query.length = line.length;
    char written[helper::kMaxLine];
    const std::size_t size = helper::formatLine(query, written);
    std::string lower(text, length);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Fuzz::check(size == length + 1 && lower == std::string(written, length),
                "a line read is a line the helper writes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            checkLine(text + start, i - start);
            start = i + 1;
        }
    }
    return 0;
}
