#include "core/models/network_point.h"

#include <cmath>
#include <limits>

NetworkPoint NetworkPoint::fromSpeedStatus(const std::optional<SpeedStatus> &status)
{
    if (!status)
        return {};
    // Truncation of a NaN or an out-of-range value would be undefined; such a ping shows as 0.
    const double ping = std::trunc(status->ping);
    const bool representable = std::isfinite(ping) && ping >= std::numeric_limits<int>::min() &&
                               ping <= std::numeric_limits<int>::max();
    return NetworkPoint{status->download, status->upload, representable ? static_cast<int>(ping) : 0};
}
