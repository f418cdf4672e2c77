/*
 * Builds a DeviceModel from a map's ip, mac and name entries, each read as text by ModelFields.
 */
#include "core/models/device_model.h"

#include "core/database/models/model_fields.h"

DeviceModel DeviceModel::fromMap(const QVariantMap &map)
{
    return {ModelFields::text(map, QStringLiteral("ip")), ModelFields::text(map, QStringLiteral("mac")),
            ModelFields::text(map, QStringLiteral("name"))};
}
