/*
 * Turns a finished response into the list of JSON objects, or into the matching exception.
 */
#include "api/json_list_reply.h"

#include "api/api_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

QList<QJsonObject> readJsonList(const HttpResponse &response)
{
    // Any status outside 200–299 is checked before the body, so an error page that is not JSON
    // still gives ApiException.
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw ApiException::fromResponse(response);

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.text().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw TransportException(error.errorString());
    if (!doc.isArray())
        throw ApiException::unexpectedBody(response.statusCode);

    QList<QJsonObject> objects;
    // Elements that are not objects are dropped silently: [1, {"a": 2}] gives one object.
    for (const QJsonValue &value : doc.array()) {
        if (value.isObject())
            objects.append(value.toObject());
    }
    return objects;
}
