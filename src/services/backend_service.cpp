/*
 * Sends one GET to the configured endpoint as a coroutine and turns the reply into an
 * HttpResponse. Any HTTP answer is returned, error codes included, except 403. TransportException
 * is thrown only when the reply carries no status code.
 */
#include "services/backend_service.h"

#include "api/api_exception.h"
#include "build_config.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

QUrl BackendService::defaultEndpoint()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromUtf8(BuildConfig::backendHost));
    url.setPort(BuildConfig::backendPort);
    url.setPath(QString::fromUtf8(BuildConfig::backendDevicesPath));
    return url;
}

BackendService::BackendService(QUrl endpoint, std::chrono::milliseconds transferTimeout)
    : m_endpoint(std::move(endpoint)), m_transferTimeout(transferTimeout)
{
}

QCoro::Task<HttpResponse> BackendService::get()
{
    QNetworkRequest request(m_endpoint);
    // setTransferTimeout takes milliseconds as an int, so the default of 10 s becomes 10000.
    request.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
    // The unique_ptr deletes the reply when the coroutine returns or throws.
    std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status code means no HTTP answer arrived, for example a refused connection or a timed-out
    // transfer.
    if (!status.isValid())
        throw TransportException(reply->errorString());

    HttpResponse response;
    response.statusCode = status.toInt();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.body = reply->readAll();
    // Runs after the response is filled, so a 403 throws instead of being returned.
    _checkPermission(response);
    co_return response;
}

void BackendService::_checkPermission(const HttpResponse &response)
{
    if (response.statusCode == 403)
        throw BackendPermissionException();
}
