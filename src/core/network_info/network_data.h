#pragma once

#include <QString>

#include <optional>

// The PC's network details; every field is absent when it was not found.
struct NetworkData
{
    std::optional<QString> ipAddress;
    std::optional<QString> gatewayAddress;
    std::optional<QString> bssid; // access point, or after the neighbour-table fallback the gateway's MAC
    std::optional<QString> broadcastAddress;
    std::optional<QString> ipv6Address;
    std::optional<QString> wifiName;
    std::optional<QString> subnetMask;

    friend bool operator==(const NetworkData &, const NetworkData &) = default;
};
