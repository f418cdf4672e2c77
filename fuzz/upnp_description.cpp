// A UPnP device description, the XML document an SSDP answer points at.
#include "core/identity/name_text.h"
#include "core/identity/upnp_description_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<UpnpDescriptionReader::Description> description =
        UpnpDescriptionReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // A document the reader refuses ends the input without checks.
    if (!description)
        return 0;
    // Reached only for an accepted document, so any accepted input above maxDocumentSize fails
    // here.
    Fuzz::check(size <= std::size_t(UpnpDescriptionReader::maxDocumentSize),
                "a document too large is refused");
    // Cleaning each of the four texts again must change nothing.
    for (const QString &text : {description->friendlyName, description->manufacturer, description->modelName,
                                description->modelDescription})
        Fuzz::check(NameText::clean(text) == text, "a description's texts are cleaned");
    return 0;
}
