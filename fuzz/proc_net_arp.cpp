// The kernel's neighbour table in /proc/net/arp (Linux): the gateway's hardware address.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QString> mac =
        ConsoleOutputParsers::procNetArpAddress(Fuzz::text(data, size), QStringLiteral("192.168.0.1"));
    Fuzz::check(!mac || (Fuzz::isNormalizedMac(*mac) && *mac != QLatin1String("00:00:00:00:00:00")),
                "a neighbour's address is normalised and not the empty one");
    return 0;
}
