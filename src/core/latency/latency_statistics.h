#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Latency figures of a speed test: the idle series before the transfers, and the series taken while
// the download and the upload fill the link. Pure functions over recorded samples (milliseconds).
namespace LatencyStatistics {

// The middle value (the mean of the two middle values for an even count); absent for no samples.
std::optional<double> median(QList<double> samples);
// Linear interpolation between the closest ranks (0 <= fraction <= 1); absent for no samples.
std::optional<double> percentile(QList<double> samples, double fraction);
// Mean absolute difference of consecutive samples, in the order taken; absent below two samples.
std::optional<double> jitter(const QList<double> &samples);

} // namespace LatencyStatistics

// One window of samples: the values of those that succeeded, in the order taken, and how many failed.
struct LatencySeries
{
    QList<double> samples;
    int failed = 0;

    // A sample that is not a positive number failed.
    void add(double milliseconds);
    int attempted() const { return static_cast<int>(samples.size()) + failed; }
};

// What is kept of a window.
struct LatencyWindowSummary
{
    int samples = 0; // attempted
    int failed = 0;
    std::optional<double> median;
    std::optional<double> p90;

    static LatencyWindowSummary of(const LatencySeries &series);
    // Enough samples to grade: at least one taken and no more than half of them failed.
    bool usable() const { return samples > 0 && failed * 2 <= samples; }

    bool operator==(const LatencyWindowSummary &other) const = default;
};

enum class LatencyGrade { APlus, A, B, C, D, F };

// Why a test has no grade: the first window, in the order measured, that could not give one.
enum class LatencyGradeGap { None, Idle, Download, Upload };

struct LatencyVerdict
{
    std::optional<LatencyGrade> grade;
    LatencyGradeGap gap = LatencyGradeGap::None;
    // The loaded median's rise over the idle median, the larger of the two directions (may be < 0).
    std::optional<double> increase;

    bool operator==(const LatencyVerdict &other) const = default;
};

// Every latency figure of one speed test.
struct LatencyReport
{
    LatencyWindowSummary idle;
    std::optional<double> jitter; // of the idle series
    LatencyWindowSummary download;
    LatencyWindowSummary upload;

    static LatencyReport of(const LatencySeries &idle, const LatencySeries &download,
                            const LatencySeries &upload);
    LatencyVerdict verdict() const;

    bool operator==(const LatencyReport &other) const = default;
};

Q_DECLARE_METATYPE(LatencyReport)

// A latency sample taken while a transfer ran, with the phase ("download", "upload") it was taken in.
struct LoadedLatency
{
    QString phase;
    double milliseconds = 0;

    bool operator==(const LoadedLatency &other) const = default;
};

namespace LatencyGrades {

// A+ under 5 ms, A under 30, B under 60, C under 200, D under 400, F from 400.
LatencyGrade forIncrease(double milliseconds);
// "A+", "A", "B", "C", "D", "F": the stored and shown form.
QString text(LatencyGrade grade);
std::optional<LatencyGrade> fromText(const QString &text);
// The translation key of the sentence that says what the grade means for calls and games.
QString meaningKey(LatencyGrade grade);
// The translation key of the sentence that says why there is no grade.
QString gapKey(LatencyGradeGap gap);

} // namespace LatencyGrades
