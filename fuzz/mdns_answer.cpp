// A multicast DNS response: the names and services a device announces about itself.
#include "core/identity/mdns_reader.h"
#include "core/identity/name_text.h"
#include "fuzz_support.h"

namespace {

// A text counts as clean when NameText::clean leaves it unchanged, so every name the reader
// returns must already be in cleaned form.
bool clean(const QString &text)
{
    return NameText::clean(text) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<MdnsReader::Answer> answer =
        MdnsReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer)
        return 0;
    // Reverse names and address records share the HostName type, so one loop checks both lists
    // joined.
    for (const MdnsReader::HostName &host : answer->reverseNames + answer->addresses)
        Fuzz::check(clean(host.name), "a host name is cleaned");
    for (const QString &type : answer->serviceTypes)
        Fuzz::check(type == type.toLower(), "a service type is lower case");
    // Each of the three service texts is checked on its own, so a single uncleaned field ends the
    // run.
    for (const MdnsReader::Service &service : answer->services)
        Fuzz::check(service.type == service.type.toLower() && clean(service.instance) &&
                        clean(service.friendlyName) && clean(service.model),
                    "a service's texts are cleaned and its type lower case");
    return 0;
}
