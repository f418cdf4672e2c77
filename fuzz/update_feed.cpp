// The release feed's answer: its declared content type on the first line, then the body.
#include "services/update_feed.h"
#include "core/models/app_update_info.h"
#include "fuzz_support.h"

#include <stdexcept>

namespace {

// Turns the std::invalid_argument that compareVersions throws into nullopt, so a version the
// comparer refuses becomes a skipped check rather than an escaped exception.
std::optional<int> compared(const QString &a, const QString &b)
{
    try {
        return UpdateFeed::compareVersions(a, b);
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Fuzz::HeadAndBody input = Fuzz::headAndBody(data, size);
    const HttpResponse response{200, input.head, input.body};
    const UpdateFeed::Reading feed = UpdateFeed::read(response);
    Fuzz::check(feed.info.has_value() == feed.failure.isEmpty(), "a feed gives a record or a reason");
    if (!feed.info)
        return 0;

    const QString version = feed.info->latest.version;
    const std::optional<int> up = compared(version, QStringLiteral("1.0.0"));
    const std::optional<int> down = compared(QStringLiteral("1.0.0"), version);
    // Either both orders throw or neither does, and the results are opposite: an up of 1 requires
    // a down of -1.
    Fuzz::check(up.has_value() == down.has_value() && (!up || *up == -*down),
                "versions compare the same both ways");
    // Tried only when the comparison succeeded, since a refused version would throw here as well.
    Fuzz::check(!up || compared(version, version) == 0, "a version equals itself");

    // A nullopt from openableUpdateUrl passes without checks; only a returned URL must have an
    // http or https scheme and a host.
    if (const std::optional<QUrl> url = openableUpdateUrl(feed.info->latest.url)) {
        const QString scheme = url->scheme().toLower();
        Fuzz::check((scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
                        !url->host().isEmpty(),
                    "only a web address with a host is opened");
    }
    return 0;
}
