#pragma once

#include "core/models/speed_status.h"

#include <QString>

#include <optional>

// What the speed-test panel shows and when it announces a finished test.
namespace SpeedPanelRules {

inline constexpr double kGaugeMax = 400.0; // Mbps, the end of the scale

// The rate the gauge follows: the download while downloading and in the final record (phase
// "idle"), the upload otherwise; 0 before any test.
double gaugeValue(const std::optional<SpeedStatus> &status);
// Where the pointer stands for a rate: pinned to 0..kGaugeMax (a faster line stops at the end).
double gaugePosition(double rate);

// The key of the start button's label: `wait` while a test runs, `testAgain` once a download rate
// above 0 exists, else `startTest`.
QString buttonKey(const std::optional<SpeedStatus> &status);

// The phase label's key while running (`downloadSpeed` / `uploadSpeed`); empty otherwise.
QString phaseKey(const std::optional<SpeedStatus> &status);

} // namespace SpeedPanelRules

// Watches the status records after the start button was pressed and tells once when the test it
// started has ended. The record current at the press is remembered: only a later record counts, so
// a previous test's final record does not end the watch, and a new test whose result happens to
// equal the previous one still does (it passes through other records on the way).
class SpeedCompletionWatch
{
public:
    enum class Outcome { Pending, Completed, Failed };

    explicit SpeedCompletionWatch(std::optional<SpeedStatus> atPress);

    // Called with the current record at each notification. Completed or Failed is returned once;
    // after that the watch is over and answers Pending.
    Outcome observe(const std::optional<SpeedStatus> &current);
    bool isOver() const { return m_over; }

private:
    std::optional<SpeedStatus> m_atPress;
    bool m_changed = false;
    bool m_over = false;
};
