// The sweep's result text, as the measurement service reads what the native library returned.
#include "services/sweep_result.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = Fuzz::text(data, size);
    for (const SubnetDevice &device : parseSweepResult(text)) {
        Fuzz::check(!device.ip.isEmpty() && !device.ip.contains(QLatin1Char('"')) &&
                        !device.mac.contains(QLatin1Char('"')),
                    "a device's address is not empty and no value holds a quote");
        Fuzz::check(text.contains(device.ip), "a device's address comes from the text");
    }
    return 0;
}
