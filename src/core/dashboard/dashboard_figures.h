#pragma once

#include "core/models/network_point.h"
#include "core/models/speed_status.h"

#include <QString>

#include <optional>

// The texts of the dashboard's figures: the summary cards of the wide header and the three figures
// of the narrow one. Numbers are written with a point, whatever the interface language.
namespace DashboardFigures {

// True while a test is under way ("starting" or "running").
bool isRunning(const SpeedStatus &status);
bool isRunning(const std::optional<SpeedStatus> &status);

// The three speed figures of the summary and whether a test is running.
struct SpeedMetrics
{
    QString download;
    bool running = false;
    QString ping;
    QString upload;

    bool operator==(const SpeedMetrics &other) const = default;
};

// A finished test without an error shows its own values, anything else the latest point's; a failed
// test shows the translated `error` in all three.
SpeedMetrics resolveSpeedMetrics(const NetworkPoint &latest, const SpeedStatus &status);

// The line under a speed figure. `cardPhase` is "ping", "download" or "upload"; `defaultText` is
// shown while no test ran. A running test shows its progress on the card of its phase and
// `waiting` on the others.
QString speedFooterText(const QString &defaultText, const SpeedStatus &status, const QString &cardPhase);

// The line under the device count.
QString devicesFooterText(int deviceCount, bool scanning);

// The narrow header: ping with no decimals, download and upload with two; "00", "0.00" and "0.00"
// before the first test.
struct HeaderFigures
{
    QString ping;
    QString download;
    QString upload;

    bool operator==(const HeaderFigures &other) const = default;
};
HeaderFigures headerFigures(const std::optional<SpeedStatus> &status);

// A rate as the summary writes it: "123.45 Mbps".
QString mbps(double rate);

} // namespace DashboardFigures
