#pragma once

#include "core/identity/device_identity.h"

#include <QString>
#include <QStringList>

// The texts a device card (or any row of a device) shows, in the interface's language.
namespace IdentityTexts {

// What the picture of a kind shows, for screen readers ("Printer").
QString kindName(DeviceKind kind);
// The visible label of the device's kind: "Roteador" for the gateway, else the kind's name.
QString kindLabel(const DeviceIdentity &identity);
// "Maker: Brother industries, LTD.", "Private address" for a randomised hardware address, or
// nothing when the maker is unknown.
QString makerLine(const DeviceIdentity &identity);

// The one name that stands for the device where a single name must (the list of every device, its
// search): its best name (IdentityRules::bestName), else "This computer" for this PC, else its
// maker, else "Unnamed device".
QString displayName(const DeviceIdentity &identity);

// The lines of a device card, in order: "Nome: " and the best name (when there is one), the kind's
// label (unless it is the name itself), the maker line (when there is one), "IP: " and the address,
// "MAC: " and the hardware address (when there is one).
QStringList cardLines(const DeviceIdentity &identity);

} // namespace IdentityTexts
