#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One state of a speed test as the measurement service publishes it. `progress` is the fraction of
// the current phase done, 0..1; a finished phase (and a finished test) carries completeProgress.
struct SpeedStatus
{
    static constexpr double completeProgress = 1.0;

    QString status; // "starting", "running", "done", "error"; "idle" before any test
    QString phase;  // "download", "upload" or "idle"
    double progress = 0;
    double download = 0;          // Mbps
    double upload = 0;            // Mbps
    double ping = 0;              // ms; 0 when no measurement succeeded
    std::optional<QString> error; // only with status "error"

    SpeedStatus() = default;
    SpeedStatus(QString status, QString phase, double progress, double download, double upload, double ping,
                std::optional<QString> error = std::nullopt);

    // The record the dashboard shows before any test has run.
    static SpeedStatus idle();

    bool operator==(const SpeedStatus &other) const = default;
};

Q_DECLARE_METATYPE(SpeedStatus)
