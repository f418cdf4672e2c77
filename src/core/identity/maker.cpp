/*
 * Finds a hardware address's maker by binary search in the three generated IEEE tables, tried from
 * the longest prefix (36 bits) to the shortest (24), so a 36-bit MA-S or IAB block carved out of a
 * 24-bit block names the smaller block's holder. Unparsable and group addresses stay Unknown, and
 * locally administered ones become PrivateAddress before any table is searched.
 */
#include "core/identity/maker.h"

#include "core/identity/hardware_address.h"
#include "core/identity/ieee_table.h"

#include <algorithm>

namespace {

struct Registry
{
    const std::uint64_t *keys;
    const std::uint32_t *names;
    std::size_t count;
    int bits;
};

} // namespace

Maker Maker::of(const QString &hardwareAddress)
{
    const std::optional<HardwareAddress> address = HardwareAddress::parse(hardwareAddress);
    Maker maker;
    if (!address || address->isGroup())
        return maker;
    if (address->isLocallyAdministered()) {
        maker.origin = Origin::PrivateAddress;
        return maker;
    }
    const Registry registries[] = {
        {IeeeTable::smallKeys, IeeeTable::smallNames, IeeeTable::smallCount, 36},
        {IeeeTable::mediumKeys, IeeeTable::mediumNames, IeeeTable::mediumCount, 28},
        {IeeeTable::largeKeys, IeeeTable::largeNames, IeeeTable::largeCount, 24},
    };
    for (const Registry &registry : registries) {
        const std::uint64_t key = address->prefix(registry.bits);
        const std::uint64_t *end = registry.keys + registry.count;
        const std::uint64_t *found = std::lower_bound(registry.keys, end, key);
        if (found == end || *found != key)
            continue;
        maker.origin = Origin::Registered;
        // found - registry.keys is the matching key's index; the same index in the names array
        // gives the offset of a NUL-terminated name in the shared pool.
        maker.name = QString::fromUtf8(IeeeTable::names + registry.names[found - registry.keys]);
        maker.prefixBits = registry.bits;
        return maker;
    }
    return maker;
}
