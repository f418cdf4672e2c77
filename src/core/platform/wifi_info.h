#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The platform's Wi-Fi information component: facts about the connected Wi-Fi interface.
// Each query yields text or nothing (no Wi-Fi, no value). A query may throw a std::exception
// when the component itself fails; callers decide what that means for them.
class WifiInfo
{
public:
    virtual ~WifiInfo() = default;

    virtual QCoro::Task<std::optional<QString>> wifiIP() = 0;        // IPv4 address
    virtual QCoro::Task<std::optional<QString>> wifiGatewayIP() = 0; // gateway IPv4 address
    virtual QCoro::Task<std::optional<QString>> wifiBSSID() = 0;     // lower-case hex pairs joined by ":"
    virtual QCoro::Task<std::optional<QString>> wifiBroadcast() = 0; // IPv4 broadcast address
    virtual QCoro::Task<std::optional<QString>> wifiIPv6() = 0;      // an IPv6 address
    virtual QCoro::Task<std::optional<QString>> wifiName() = 0;      // network name (SSID)
    virtual QCoro::Task<std::optional<QString>> wifiSubmask() = 0;   // IPv4 subnet mask
};

// The implementation for the platform the program runs on (NetworkManager over D-Bus on Linux;
// yields nothing for every query where that is absent).
std::unique_ptr<WifiInfo> createPlatformWifiInfo();
