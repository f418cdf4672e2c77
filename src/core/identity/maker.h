#pragma once

#include <QString>

// Who made a device, as its hardware address tells.
struct Maker
{
    enum class Origin {
        Unknown,        // no valid address, or a prefix no registry lists
        PrivateAddress, // a locally administered (randomised) address: it names no maker
        Registered,     // the IEEE registries list the prefix
    };
    Origin origin = Origin::Unknown;
    QString name;       // the registered organisation's name
    int prefixBits = 0; // 24 (MA-L), 28 (MA-M) or 36 (MA-S, IAB)

    // Looks the address text up in the IEEE registries compiled into the program; the longest
    // listed prefix wins.
    static Maker of(const QString &hardwareAddress);

    bool operator==(const Maker &other) const = default;
};
