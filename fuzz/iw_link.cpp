// `iw dev NAME link` (Linux): the network and access point of a connected interface.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto link = ConsoleOutputParsers::iwLink(Fuzz::text(data, size));
    Fuzz::check(link.bssid || !link.name, "a network name only with an access point");
    Fuzz::check(!link.bssid || Fuzz::isNormalizedMac(*link.bssid),
                "the access point is a normalised address");
    Fuzz::check(!link.name || (!link.name->isEmpty() && link.name->trimmed() == *link.name),
                "the network name is trimmed and not empty");
    return 0;
}
