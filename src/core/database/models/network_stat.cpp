#include "core/database/models/network_stat.h"

#include "core/database/models/model_fields.h"

QVariantMap NetworkStat::toMap() const
{
    return {
        {QStringLiteral("id"), ModelFields::idValue(id)},
        {QStringLiteral("date"), date},
        {QStringLiteral("download_speed"), downloadSpeed},
        {QStringLiteral("upload_speed"), uploadSpeed},
        {QStringLiteral("ping"), ping},
        {QStringLiteral("availability_percent"), availabilityPercent},
        {QStringLiteral("total_traffic_mb"), totalTrafficMb},
        {QStringLiteral("created_at"), createdAt},
    };
}

NetworkStat NetworkStat::fromMap(const QVariantMap &map)
{
    NetworkStat stat;
    stat.id = ModelFields::optionalId(map);
    stat.date = ModelFields::text(map, QStringLiteral("date"));
    stat.downloadSpeed = ModelFields::number(map, QStringLiteral("download_speed"));
    stat.uploadSpeed = ModelFields::number(map, QStringLiteral("upload_speed"));
    stat.ping =
        map.value(QStringLiteral("ping")).isNull() ? 0.0 : ModelFields::number(map, QStringLiteral("ping"));
    stat.availabilityPercent = ModelFields::number(map, QStringLiteral("availability_percent"));
    stat.totalTrafficMb = ModelFields::number(map, QStringLiteral("total_traffic_mb"));
    stat.createdAt = ModelFields::text(map, QStringLiteral("created_at"));
    return stat;
}
