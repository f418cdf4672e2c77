#pragma once

#include "api/http_response.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>

// The transport to the optional local back-end device service: one plain HTTP GET.
class BackendService
{
public:
    // The endpoint from the build settings (http://127.0.0.1:8000/devices by default).
    static QUrl defaultEndpoint();

    // A process that accepts the connection but never answers must not hold start-up forever,
    // hence a transfer time limit.
    explicit BackendService(QUrl endpoint = defaultEndpoint(),
                            std::chrono::milliseconds transferTimeout = std::chrono::seconds(10));

    // Yields the full response; throws TransportException when no answer arrives and
    // BackendPermissionException for a 403 answer.
    QCoro::Task<HttpResponse> get();

    const QUrl &endpoint() const { return m_endpoint; }

private:
    static void _checkPermission(const HttpResponse &response);

    QUrl m_endpoint;
    std::chrono::milliseconds m_transferTimeout;
    QNetworkAccessManager m_network;
};
