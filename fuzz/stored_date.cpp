// A stored timestamp, as every list, card and chart shows it.
#include "core/utils/date_helper.h"
#include "fuzz_support.h"

#include <QRegularExpression>

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QRegularExpression shown(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d$"));
    try {
        Fuzz::check(shown.match(DateHelper::formatDate(Fuzz::text(data, size))).hasMatch(),
                    "a date is shown as dd/MM HH:mm");
    } catch (const std::invalid_argument &) {
        // Not a timestamp: the callers show the text as it is.
    }
    return 0;
}
