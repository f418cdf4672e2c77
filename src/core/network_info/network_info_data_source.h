#pragma once

#include "core/network_info/network_data.h"

#include <QCoro/QCoroTask>

// Where the network details come from. Fails only when the platform's Wi-Fi information fails.
class NetworkInfoDataSource
{
public:
    virtual ~NetworkInfoDataSource() = default;
    virtual QCoro::Task<NetworkData> getNetworkData() = 0;
};
