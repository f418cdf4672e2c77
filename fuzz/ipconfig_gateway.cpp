// `ipconfig` (Windows, in English, Portuguese or Spanish): the default gateway for the device scan.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    const std::optional<QString> gateway = ConsoleOutputParsers::ipconfigGateway(Fuzz::text(data, size));
    Fuzz::check(!gateway || (dotted.match(*gateway).hasMatch() && *gateway != QLatin1String("0.0.0.0")),
                "a gateway is four dotted numbers other than 0.0.0.0");
    return 0;
}
