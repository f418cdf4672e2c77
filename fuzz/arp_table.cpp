// `arp -a` (Windows): the gateway's hardware address.
#include "core/network_info/console_output_parsers.h"
#include "fuzz_support.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Any run of hexadecimal digits and colons, in either case, passes, so this check is looser
    // than the six lower-case pairs that other readers of the gateway's address must give.
    static const QRegularExpression pairs(QStringLiteral("^[0-9a-fA-F:]+$"));
    const std::optional<QString> mac =
        ConsoleOutputParsers::arpTableAddress(Fuzz::text(data, size), QStringLiteral("192.168.0.1"));
    Fuzz::check(!mac || pairs.match(*mac).hasMatch(), "an arp address is hexadecimal digits and colons");
    return 0;
}
