/*
 * Compares one sweep with the stored state in a single pass. Each keyed device is grouped under
 * the address it answered on and, the first time its key is met, classed as new, come back or
 * still present. The stored keys that were online but not met are the ones that left.
 */
#include "core/monitoring/scan_changes.h"

#include <QSet>

ScanChanges compareScan(const PresenceBefore &before, const QList<SeenDevice> &seen,
                        const std::optional<QString> &gatewayIp)
{
    ScanChanges changes;
    changes.firstScan = before.onlineByMac.isEmpty();
    QSet<QString> seenMacs;
    QHash<QString, QStringList> macsOfIp;
    QStringList ipOrder;
    for (const SeenDevice &device : seen) {
        if (device.mac.isEmpty())
            continue;
        QStringList &macs = macsOfIp[device.ip];
        if (macs.isEmpty())
            ipOrder << device.ip;
        if (!macs.contains(device.mac))
            macs << device.mac;
        // Grouping by address happens before this skip, so a key that answered on two addresses is
        // listed under both.
        if (seenMacs.contains(device.mac))
            continue;
        seenMacs.insert(device.mac);
        const auto known = before.onlineByMac.constFind(device.mac);
        if (known == before.onlineByMac.cend()) {
            changes.newDevices << device;
            changes.appeared << device.mac;
        } else if (!*known) {
            changes.appeared << device.mac;
        }
    }
    for (auto it = before.onlineByMac.cbegin(); it != before.onlineByMac.cend(); ++it) {
        if (it.value() && !seenMacs.contains(it.key()))
            changes.left << it.key();
    }
    // A hash has no order; the result must not depend on it.
    changes.left.sort();

    for (const QString &ip : std::as_const(ipOrder)) {
        const QStringList &macs = macsOfIp[ip];
        if (macs.size() > 1)
            changes.duplicates << DuplicateAddress{ip, macs};
    }

    // Example: AA known, and BB then CC answer, which gives AA to BB. If AA and BB answer, or
    // nothing answers, there is no change.
    if (gatewayIp && before.gatewayMac) {
        const QStringList macs = macsOfIp.value(*gatewayIp);
        // Said only when the address answered and none of its answers was the one known.
        if (!macs.isEmpty() && !macs.contains(*before.gatewayMac))
            changes.gatewayChange = GatewayChange{*gatewayIp, *before.gatewayMac, macs.first()};
    }
    return changes;
}
