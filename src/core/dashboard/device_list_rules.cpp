#include "core/dashboard/device_list_rules.h"

#include <algorithm>
#include <cmath>

namespace {

bool sameAddress(const QString &ip, const std::optional<QString> &other)
{
    return other && ip.trimmed() == other->trimmed();
}

} // namespace

DeviceListRules::DeviceKind DeviceListRules::deviceKind(const QString &ip,
                                                        const std::optional<QString> &localIp,
                                                        const std::optional<QString> &gatewayIp)
{
    if (sameAddress(ip, localIp))
        return DeviceKind::ThisComputer;
    if (sameAddress(ip, gatewayIp))
        return DeviceKind::Router;
    return DeviceKind::OtherComputer;
}

QString DeviceListRules::progressText(double fraction)
{
    const double shown = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return QString::number(shown * 100.0, 'f', 1) + QStringLiteral("/100%");
}
