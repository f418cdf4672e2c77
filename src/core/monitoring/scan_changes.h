#pragma once

#include "core/identity/hardware_address.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One device as a sweep saw it. `mac` is in the stored form (see macKey), empty when none was given.
struct SeenDevice
{
    QString ip;
    QString mac;

    bool operator==(const SeenDevice &other) const = default;
};

// What was known before a scan, by hardware address.
struct PresenceBefore
{
    // Every hardware address ever seen (and not forgotten): whether the scan before this one saw it.
    QHash<QString, bool> onlineByMac;
    // The hardware address that last answered for this scan's gateway address; absent when none did.
    std::optional<QString> gatewayMac;
};

// The gateway's address answered with another hardware address than it did before.
struct GatewayChange
{
    QString ip;
    QString before;
    QString now;

    bool operator==(const GatewayChange &other) const = default;
};

// One address that answered with more than one hardware address in the same sweep.
struct DuplicateAddress
{
    QString ip;
    QStringList macs; // in the order the sweep gave them

    bool operator==(const DuplicateAddress &other) const = default;
};

// What changed between the scan before and this one. Every list keeps the sweep's order.
struct ScanChanges
{
    QList<SeenDevice> newDevices; // hardware addresses never seen before
    QStringList appeared;         // not seen by the scan before: the new ones and those that came back
    QStringList left;             // seen by the scan before, not by this one
    QList<DuplicateAddress> duplicates;
    std::optional<GatewayChange> gatewayChange;
    bool firstScan = false; // nothing was known before: every device is new

    bool operator==(const ScanChanges &other) const = default;
};

// Compares a sweep (devices in the sweep's order, hardware addresses as macKey gives them) with what
// was known before it. Devices without a hardware address are left out: they cannot be told apart.
ScanChanges compareScan(const PresenceBefore &before, const QList<SeenDevice> &seen,
                        const std::optional<QString> &gatewayIp);
