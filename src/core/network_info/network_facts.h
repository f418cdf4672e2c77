#pragma once

#include "core/network_info/network_data.h"

#include <QList>
#include <QString>

#include <optional>

// The seven facts of the network details screen, in the order they are shown.
enum class NetworkFact { Name, IpAddress, Router, Bssid, Broadcast, Ipv6, SubnetMask };

struct NetworkFactCell
{
    NetworkFact fact;
    QString labelKey; // translation key of the label
    QString value;    // empty when the fact is unknown

    friend bool operator==(const NetworkFactCell &, const NetworkFactCell &) = default;
};

// One cell per fact; without data (a failed collection) every value is empty.
QList<NetworkFactCell> networkFactCells(const std::optional<NetworkData> &data);

// Whether a collection failed because the operating system's location service is off (the Wi-Fi
// details are then withheld until the user turns it on).
bool needsLocationService(const std::optional<QString> &error);
