#include "api/api_client.h"

#include "api/json_list_reply.h"
#include "services/backend_service.h"

ApiClient::ApiClient(std::shared_ptr<BackendService> backend) : m_backend(std::move(backend)) {}

QCoro::Task<QList<QJsonObject>> ApiClient::getJsonList()
{
    // Keeps the transport alive while the request runs, whoever else lets go of it.
    const std::shared_ptr<BackendService> backend = m_backend;
    const HttpResponse response = co_await backend->get();
    QList<QJsonObject> objects = readJsonList(response);
    co_return objects;
}
