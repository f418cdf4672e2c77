#pragma once

#include "core/network_info/network_info_data_source.h"

#include <QString>

#include <memory>

class CommandRunner;
class NetworkInterfaceSource;
class WifiInfo;

// Gathers the network details: the Wi-Fi information first, then repairs what is missing from the
// interface list, from the console tools, and from the interface list again for IPv6.
class NetworkInfoDataSourceImpl : public NetworkInfoDataSource
{
public:
    // Which console tools answer for the network name, the access point and the neighbour table.
    enum class ConsoleTools { Windows, Linux };
    static ConsoleTools platformConsoleTools();

    struct Sources
    {
        std::shared_ptr<WifiInfo> wifi;
        std::shared_ptr<NetworkInterfaceSource> interfaces;
        std::shared_ptr<CommandRunner> commands;
        ConsoleTools tools = platformConsoleTools();
        QString neighbourTablePath = QStringLiteral("/proc/net/arp");
    };

    explicit NetworkInfoDataSourceImpl(Sources sources);

    QCoro::Task<NetworkData> getNetworkData() override;

private:
    void _ipv4FromInterfaces(NetworkData &data);
    QCoro::Task<> _nameAndBssidFromConsole(NetworkData &data);
    QCoro::Task<> _windowsWireless(NetworkData &data);
    QCoro::Task<> _linuxWireless(NetworkData &data);
    QCoro::Task<> _gatewayHardwareAddress(NetworkData &data);
    void _ipv6FromInterfaces(NetworkData &data);

    Sources m_sources;
};

// The collector over this platform's own sources.
std::shared_ptr<NetworkInfoDataSource> createPlatformNetworkInfoDataSource();
