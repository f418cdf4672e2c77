/*
 * Wires the real Wi-Fi query, the interface list and a process runner into one collector. The
 * console tool set and the neighbour-table path keep the Sources defaults for this platform.
 */
#include "core/network_info/network_info_data_source_impl.h"
#include "core/network_info/network_interface_source.h"
#include "core/platform/command_runner.h"
#include "core/platform/wifi_info.h"

std::shared_ptr<NetworkInfoDataSource> createPlatformNetworkInfoDataSource()
{
    NetworkInfoDataSourceImpl::Sources sources;
    sources.wifi = createPlatformWifiInfo();
    sources.interfaces = createPlatformInterfaceSource();
    sources.commands = std::make_shared<ProcessCommandRunner>();
    return std::make_shared<NetworkInfoDataSourceImpl>(std::move(sources));
}
