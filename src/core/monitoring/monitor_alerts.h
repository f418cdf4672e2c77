#pragma once

#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/notifier.h"
#include "core/monitoring/scan_changes.h"
#include "core/monitoring/slow_speed_rule.h"

#include <QList>

#include <functional>
#include <optional>

// The name a device goes by (its owner's, or the one it gives itself); empty when it has none.
using DeviceNamer = std::function<QString(const SeenDevice &device)>;

// The alerts a scan's changes call for, in the person's language, each kind only when switched on:
// one for the new devices (up to three named, the rest counted), one when the gateway answered with
// another hardware address, one for the addresses that answered with more than one.
QList<Alert> scanAlerts(const ScanChanges &changes, const MonitorSettings &settings,
                        const DeviceNamer &namer);

// The alert a speed event calls for, when speed alerts are switched on.
std::optional<Alert> speedAlert(SlowSpeedRule::Event event, const MonitorSettings &settings,
                                double downloadMbps, double uploadMbps);
