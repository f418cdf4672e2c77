#pragma once

#include "api/api_client.h"

// The back-end's device list.
class DevicesApi
{
public:
    explicit DevicesApi(ApiClient client);

    // Yields what ApiClient::getJsonList yields (and fails as it fails).
    QCoro::Task<QList<QJsonObject>> fetchDevices();

private:
    ApiClient m_client;
};
