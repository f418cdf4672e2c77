/*
 * Routes each alert kind to its screen: both speed alerts to "history", every other kind to
 * "devices".
 */
#include "core/monitoring/notifier.h"

QString alertScreen(AlertKind kind)
{
    switch (kind) {
    case AlertKind::SlowSpeed:
    case AlertKind::SpeedRecovered:
        return QStringLiteral("history");
    case AlertKind::NewDevices:
    case AlertKind::GatewayChanged:
    case AlertKind::DuplicateAddress:
        break;
    }
    return QStringLiteral("devices");
}
