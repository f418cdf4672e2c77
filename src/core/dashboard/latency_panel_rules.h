#pragma once

#include "core/latency/latency_statistics.h"
#include "core/models/speed_status.h"

#include <QList>
#include <QString>

#include <optional>

// What the speed-test panel shows of latency: the figures after a test, the grade with what it means,
// and the loaded latency while a transfer runs. Texts are translated.
namespace LatencyPanelRules {

struct Row
{
    QString label;
    QString value;

    bool operator==(const Row &other) const = default;
};

// "8.4 ms" (one decimal below 100 ms, whole numbers above); "—" for an absent figure.
QString milliseconds(const std::optional<double> &value);
// Idle latency, jitter, latency while downloading and while uploading, in that order.
QList<Row> rows(const LatencyReport &report);
// "A+" .. "F", or "—" when the test has no grade.
QString gradeLabel(const LatencyReport &report);
// One sentence: what the grade means for calls and games, or why there is none.
QString gradeSentence(const LatencyReport &report);
// The loaded latency to show beside the live rate: only while a transfer runs, and only a sample of
// the phase under way (a download's last sample is not the upload's).
std::optional<double> liveLatency(const std::optional<SpeedStatus> &status,
                                  const std::optional<LoadedLatency> &loaded);

} // namespace LatencyPanelRules
