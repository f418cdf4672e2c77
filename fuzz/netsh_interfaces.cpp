// `netsh wlan show interfaces` (Windows, in English, Portuguese or Spanish): the network details' reader.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto fields = ConsoleOutputParsers::netshInterfaces(Fuzz::text(data, size));
    Fuzz::check(Fuzz::isOneLineValue(fields.ssid) && Fuzz::isOneLineValue(fields.bssid) &&
                    Fuzz::isOneLineValue(fields.profile),
                "netsh values are trimmed and end at the line end");
    return 0;
}
