/*
 * Hands the device list request to its own ApiClient unchanged.
 */
#include "api/devices_api.h"

DevicesApi::DevicesApi(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<QList<QJsonObject>> DevicesApi::fetchDevices()
{
    co_return co_await m_client.getJsonList();
}
