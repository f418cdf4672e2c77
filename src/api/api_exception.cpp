/*
 * Builds the three exception types the API layer throws; each turns its text into a std::string
 * member once, in its constructor, so the pointer that what() returns stays valid as long as the
 * exception lives.
 */
#include "api/api_exception.h"

#include <QJsonDocument>
#include <QJsonObject>

// m_what is built from toString, which reads m_statusCode and m_message, so it must stay declared
// after both, since members are initialised in declaration order.
ApiException::ApiException(int statusCode, std::optional<QString> message)
    : m_statusCode(statusCode), m_message(std::move(message)), m_what(toString().toStdString())
{
}

ApiException ApiException::fromResponse(const HttpResponse &response)
{
    std::optional<QString> message;
    QJsonParseError error{};
    // A body that is not JSON, is not an object, or has an empty or non-string "detail" leaves the
    // message empty: {"detail": 5} with status 500 gives "ApiException(statusCode: 500)".
    const QJsonDocument doc = QJsonDocument::fromJson(response.text().toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonValue detail = doc.object().value(QStringLiteral("detail"));
        if (detail.isString() && !detail.toString().isEmpty())
            message = detail.toString();
    }
    return ApiException(response.statusCode, message);
}

ApiException ApiException::unexpectedBody(int statusCode)
{
    return ApiException(statusCode, QStringLiteral("Resposta inesperada do servidor."));
}

QString ApiException::toString() const
{
    QString text = QStringLiteral("ApiException(statusCode: ") + QString::number(m_statusCode);
    if (m_message)
        text += QStringLiteral(", message: ") + *m_message;
    return text + QLatin1Char(')');
}

BackendPermissionException::BackendPermissionException()
    : m_message(defaultMessage()), m_what(m_message.toStdString())
{
}

QString BackendPermissionException::defaultMessage()
{
    return QStringLiteral("Permissão insuficiente para escanear a rede.\n"
                          "No Linux, execute:\n"
                          " sudo setcap cap_net_raw,cap_net_admin=eip backend/backend_app\n"
                          "No Windows, execute o app como Administrador.");
}

TransportException::TransportException(const QString &message) : m_what(message.toStdString()) {}
