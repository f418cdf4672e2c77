// PowerShell's connection profile name (Windows): a bare name or nothing.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QString> name = ConsoleOutputParsers::bareName(Fuzz::text(data, size));
    Fuzz::check(!name || (!name->isEmpty() && name->trimmed() == *name && !name->contains(QLatin1Char(':'))),
                "a profile name is trimmed, not empty and has no colon");
    return 0;
}
