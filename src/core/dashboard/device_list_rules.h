#pragma once

#include <QString>

#include <optional>

// What the device list shows of a scan.
namespace DeviceListRules {

enum class DeviceKind { ThisComputer, Router, OtherComputer };

// This PC when the address (trimmed) equals the local address, else the router when it equals
// the gateway's, else another computer. An absent address never matches.
DeviceKind deviceKind(const QString &ip, const std::optional<QString> &localIp,
                      const std::optional<QString> &gatewayIp);

// The scan's progress strip: the fraction as a percentage with one decimal, "25.5/100%".
QString progressText(double fraction);

} // namespace DeviceListRules
