// `nmcli -t -f NAME,TYPE connection show --active` (Linux): the connection that carries the network.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QString> name =
        ConsoleOutputParsers::nmcliActiveConnectionName(Fuzz::text(data, size));
    Fuzz::check(!name || !name->isEmpty(), "a connection name is not empty");
    return 0;
}
