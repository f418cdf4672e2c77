#include "api/api_client.h"

#include "api/api_exception.h"
#include "services/backend_service.h"

#include <QJsonArray>
#include <QJsonDocument>

ApiClient::ApiClient(std::shared_ptr<BackendService> backend) : m_backend(std::move(backend)) {}

QCoro::Task<QList<QJsonObject>> ApiClient::getJsonList()
{
    // Keeps the transport alive while the request runs, whoever else lets go of it.
    const std::shared_ptr<BackendService> backend = m_backend;
    const HttpResponse response = co_await backend->get();
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw ApiException::fromResponse(response);

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.text().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw TransportException(error.errorString());
    if (!doc.isArray())
        throw ApiException::unexpectedBody(response.statusCode);

    QList<QJsonObject> objects;
    for (const QJsonValue &value : doc.array()) {
        if (value.isObject())
            objects.append(value.toObject());
    }
    co_return objects;
}
