/*
 * Turns collected network details into the seven display cells of the details screen, and
 * recognises a collection error caused by a disabled location service. Because the input may be
 * absent, a failed collection still yields the full list of cells, each with an empty value.
 */
#include "core/network_info/network_facts.h"

QList<NetworkFactCell> networkFactCells(const std::optional<NetworkData> &data)
{
    // An absent collection becomes an all-absent NetworkData, so every cell below is still
    // produced, each with an empty value.
    const NetworkData d = data.value_or(NetworkData{});
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    return {
        {NetworkFact::Name, QStringLiteral("name"), text(d.wifiName)},
        {NetworkFact::IpAddress, QStringLiteral("ipAddress"), text(d.ipAddress)},
        {NetworkFact::Router, QStringLiteral("routerAddress"), text(d.gatewayAddress)},
        {NetworkFact::Bssid, QStringLiteral("bssid"), text(d.bssid)},
        {NetworkFact::Broadcast, QStringLiteral("broadcast"), text(d.broadcastAddress)},
        {NetworkFact::Ipv6, QStringLiteral("ipv6"), text(d.ipv6Address)},
        {NetworkFact::SubnetMask, QStringLiteral("subnetMask"), text(d.subnetMask)},
    };
}

bool needsLocationService(const std::optional<QString> &error)
{
    // The marker may appear anywhere in the error text, and the match is case-sensitive. No error
    // at all (nullopt) gives false.
    return error && error->contains(QLatin1String("LOCATION_SERVICE_DISABLED"));
}
