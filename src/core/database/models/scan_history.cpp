/*
 * Converts a scan record to and from its stored map, and counts the addresses in its comma-joined
 * list.
 */
#include "core/database/models/scan_history.h"

#include "core/database/models/model_fields.h"

QVariantMap ScanHistory::toMap() const
{
    return {
        {QStringLiteral("id"), ModelFields::idValue(id)},
        {QStringLiteral("date"), date},
        {QStringLiteral("ips"), ips},
    };
}

ScanHistory ScanHistory::fromMap(const QVariantMap &map)
{
    ScanHistory scan;
    scan.id = ModelFields::optionalId(map);
    scan.date = ModelFields::text(map, QStringLiteral("date"));
    scan.ips = ModelFields::text(map, QStringLiteral("ips"));
    return scan;
}

int ScanHistory::deviceCount() const
{
    return ips.isEmpty() ? 0 : int(ips.count(QLatin1Char(',')) + 1);
}
