#pragma once

#include "core/models/speed_status.h"

#include <optional>

// One speed result as the dashboard summary shows it.
struct NetworkPoint
{
    double download = 0; // Mbps
    double upload = 0;   // Mbps
    int ping = 0;        // ms, truncated toward zero

    // From the latest status record; zeros when there is none.
    static NetworkPoint fromSpeedStatus(const std::optional<SpeedStatus> &status);

    bool operator==(const NetworkPoint &other) const = default;
};
