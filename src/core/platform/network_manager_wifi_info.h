#pragma once

#include "core/platform/wifi_info.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariant>

// Wi-Fi facts from NetworkManager over D-Bus: the first activated Wi-Fi device, its IPv4/IPv6
// configuration and its access point. Every query yields nothing when NetworkManager is absent,
// there is no activated Wi-Fi device, or a reply is not what NetworkManager sends.
class NetworkManagerWifiInfo : public WifiInfo
{
public:
    // The system bus by default; tests hand in a private bus with a stand-in service.
    explicit NetworkManagerWifiInfo(QDBusConnection bus = QDBusConnection::systemBus(),
                                    int callTimeoutMs = 2000);

    QCoro::Task<std::optional<QString>> wifiIP() override;
    QCoro::Task<std::optional<QString>> wifiGatewayIP() override;
    QCoro::Task<std::optional<QString>> wifiBSSID() override;
    QCoro::Task<std::optional<QString>> wifiBroadcast() override;
    QCoro::Task<std::optional<QString>> wifiIPv6() override;
    QCoro::Task<std::optional<QString>> wifiName() override;
    QCoro::Task<std::optional<QString>> wifiSubmask() override;

private:
    struct Ipv4Address
    {
        QString address;
        int prefix = 0;
    };

    QCoro::Task<std::optional<QVariant>> property(QString path, QString interface, QString name);
    QCoro::Task<std::optional<QString>> activeWifiDevice();
    // A property of the object the active Wi-Fi device links to (its IP configuration, its access point).
    QCoro::Task<std::optional<QVariant>> linkedProperty(QString link, QString linkInterface,
                                                        QString targetInterface, QString name);
    QCoro::Task<std::optional<Ipv4Address>> firstIpv4Address();

    QDBusConnection m_bus;
    int m_callTimeoutMs;
};
