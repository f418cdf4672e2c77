#pragma once

#include "api/http_response.h"
#include "core/models/app_update_info.h"

#include <QString>

#include <optional>

// The release feed's answer as the update check reads it, apart from the request that fetched it.
namespace UpdateFeed {

// The record of a feed, or why there is none: the text the update check writes to the debug log.
struct Reading
{
    std::optional<AppUpdateInfo> info;
    QString failure;
};

// A 200 answer's body in its declared character set: a JSON object whose members have their types.
// Never throws.
Reading read(const HttpResponse &response);

// 1 when a is higher, -1 when lower, 0 when equal; throws std::invalid_argument when a part of
// either is not a decimal integer. Only the first three positions are compared.
int compareVersions(const QString &a, const QString &b);

} // namespace UpdateFeed
