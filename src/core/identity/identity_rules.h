#pragma once

#include "core/identity/device_identity.h"

#include <QString>

#include <optional>

// How the facts about a device become what a person sees: its name and its kind.
namespace IdentityRules {

// The gateway's label and, when nothing better is known, its name.
inline const QString routerLabel = QStringLiteral("Roteador");

// This PC when the address (trimmed) equals the local address, else the gateway when it equals the
// gateway's; an absent address never matches.
DeviceRole role(const QString &ip, const std::optional<QString> &localIp,
                const std::optional<QString> &gatewayIp);

// The best name the network gave: the UPnP friendly name, then the name a printer or cast device
// announced, the multicast DNS host name, the NetBIOS name, the reverse DNS name. Empty if none.
QString networkName(const DeviceFacts &facts);

// What the device is called: its owner's name first, then the network's (or the one learned before),
// then "Roteador" for the gateway. Empty when nothing names it.
QString bestName(const DeviceIdentity &identity);

// The kind, from the role, then the kind learned before, the services announced, the UPnP device
// types, the NetBIOS answer, the maker and the names; Other when nothing tells.
DeviceKind kind(const DeviceIdentity &identity);

// What the `devices` table's hostname column holds: the network's best name, else the name the
// device list gives it ("Roteador" for the gateway, nothing for others).
QString storedHostname(const DeviceIdentity &identity);

// How a kind is stored ("printer"), and read back; absent for a text that names no kind.
QString kindKey(DeviceKind kind);
std::optional<DeviceKind> kindOfKey(const QString &key);

} // namespace IdentityRules
