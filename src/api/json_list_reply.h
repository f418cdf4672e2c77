#pragma once

#include "api/http_response.h"

#include <QJsonObject>
#include <QList>

// The back-end's list answer as the client reads it, apart from the request that fetched it: the
// array elements that are JSON objects, in order. Throws ApiException for an error status or a body
// that is not an array, TransportException for a body that is not JSON.
QList<QJsonObject> readJsonList(const HttpResponse &response);
