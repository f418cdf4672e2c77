#pragma once

#include <QString>

// What the device list shows of a scan.
namespace DeviceListRules {

// The scan's progress strip: the fraction as a percentage with one decimal, "25.5/100%".
QString progressText(double fraction);

} // namespace DeviceListRules
