// An answer to an SSDP search: where the device's description lies, what it is, what it runs.
#include "core/identity/ssdp_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<SsdpReader::Answer> answer =
        SsdpReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer || answer->location.isEmpty())
        return 0;
    Fuzz::check(answer->location.scheme() == QLatin1String("http") && !answer->location.host().isEmpty(),
                "only a plain http address with a host is kept");
    return 0;
}
