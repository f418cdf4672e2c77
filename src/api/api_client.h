#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include <memory>

class BackendService;

// Reads the back-end's JSON list answers and turns every other answer into one exception type.
class ApiClient
{
public:
    explicit ApiClient(std::shared_ptr<BackendService> backend);

    // The answer's array elements that are JSON objects, in order. Throws ApiException for an
    // error status or a body that is not an array, BackendPermissionException for 403, and
    // TransportException when there is no answer or the body is not JSON.
    QCoro::Task<QList<QJsonObject>> getJsonList();

private:
    std::shared_ptr<BackendService> m_backend;
};
