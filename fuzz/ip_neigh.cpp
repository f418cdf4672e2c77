// `ip neigh show ADDRESS` (Linux): the gateway's hardware address.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QString> mac =
        ConsoleOutputParsers::ipNeighAddress(Fuzz::text(data, size), QStringLiteral("192.168.0.1"));
    Fuzz::check(!mac || Fuzz::isNormalizedMac(*mac), "a neighbour's address is normalised");
    return 0;
}
