#pragma once

#include <QString>
#include <QVariantMap>

// One entry of the device list as the home screen shows it (not a row of the `devices` table).
struct DeviceModel
{
    QString ip;
    QString mac;
    QString name;

    // All three keys are required text; anything else throws std::invalid_argument.
    static DeviceModel fromMap(const QVariantMap &map);

    bool operator==(const DeviceModel &other) const = default;
};
