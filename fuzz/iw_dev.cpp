// `iw dev` (Linux): the wireless interface names, which become arguments of the next command.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QRegularExpression word(QStringLiteral("^\\S+$"));
    for (const QString &name : ConsoleOutputParsers::iwInterfaces(Fuzz::text(data, size)))
        Fuzz::check(word.match(name).hasMatch(), "an interface name is one word");
    return 0;
}
