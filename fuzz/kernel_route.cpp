// The kernel's routing table in /proc/net/route (Linux): the default gateway for the device scan.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The program reads the file as Latin-1.
    const QString table = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> gateway = ConsoleOutputParsers::kernelRouteGateway(table);
    Fuzz::check(!gateway || (Fuzz::isIpv4(*gateway) && *gateway != QLatin1String("0.0.0.0")),
                "a gateway is an IPv4 address other than 0.0.0.0");
    return 0;
}
