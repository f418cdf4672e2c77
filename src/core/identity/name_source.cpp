/*
 * Matches an address to the request's targets by IPv4 value alone, so mapped IPv6 forms match and
 * other addresses never do.
 */
#include "core/identity/name_source.h"

bool LookupRequest::isTarget(const QHostAddress &address) const
{
    // Datagrams may arrive with IPv4-mapped IPv6 addresses.
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    if (!ok)
        return false;
    for (const QHostAddress &target : targets) {
        if (target.toIPv4Address() == ipv4)
            return true;
    }
    return false;
}
