// A NetBIOS node status response: the names a Windows PC or a file server holds.
#include "core/identity/name_text.h"
#include "core/identity/netbios_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<NetbiosReader::NodeStatus> status =
        NetbiosReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!status)
        return 0;
    // Fifteen characters is a NetBIOS name without its suffix byte, and each name must also come
    // out of the reader already cleaned.
    for (const NetbiosReader::Name &name : status->names)
        Fuzz::check(name.name.size() <= 15 && NameText::clean(name.name) == name.name,
                    "a NetBIOS name has 15 characters at most and is cleaned");
    // The machine name and the workgroup come from their own accessors, so their results are held
    // to the same cleaned rule as each listed name.
    Fuzz::check(NameText::clean(status->machineName()) == status->machineName() &&
                    NameText::clean(status->workgroup()) == status->workgroup(),
                "the machine name and the workgroup are cleaned");
    return 0;
}
