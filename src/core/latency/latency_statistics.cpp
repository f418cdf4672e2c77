/*
 * Summarises latency samples and turns them into a grade. A series keeps the positive samples and
 * counts every other value as failed. Each window is summarised by its median and 90th percentile.
 * The report adds the idle window's jitter, computed from the samples in arrival order. The
 * verdict grades how far the worse loaded median rises above the idle median, or names the first
 * window, in the order idle, download, upload, that is not usable. A table maps each grade to its
 * text and meaning key.
 */
#include "core/latency/latency_statistics.h"

#include <algorithm>
#include <cmath>

namespace LatencyStatistics {

std::optional<double> median(QList<double> samples)
{
    return percentile(std::move(samples), 0.5);
}

std::optional<double> percentile(QList<double> samples, double fraction)
{
    if (samples.isEmpty())
        return std::nullopt;
    // samples is a copy taken by value, so sorting it leaves the caller's order intact.
    std::sort(samples.begin(), samples.end());
    // For [10, 20, 30, 40] and 0.9, the rank is 0.9 * 3 = 2.7. A single sample gives rank 0, which
    // is that sample.
    const double rank = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(samples.size() - 1);
    const auto below = static_cast<qsizetype>(std::floor(rank));
    // For a fraction of 1, below is already the last index, so above is clamped to it.
    const qsizetype above = std::min(below + 1, samples.size() - 1);
    const double weight = rank - static_cast<double>(below);
    // Continuing the example: below is 2 and the weight is 0.7, giving 30 + (40 - 30) * 0.7 = 37.
    // The median of the same list is 25.
    return samples[below] + (samples[above] - samples[below]) * weight;
}

std::optional<double> jitter(const QList<double> &samples)
{
    if (samples.size() < 2)
        return std::nullopt;
    double sum = 0;
    // Jitter is the mean step between neighbours: [10, 14, 11] gives (4 + 3) / 2 = 3.5.
    for (qsizetype i = 1; i < samples.size(); ++i)
        sum += std::abs(samples[i] - samples[i - 1]);
    return sum / static_cast<double>(samples.size() - 1);
}

} // namespace LatencyStatistics

void LatencySeries::add(double milliseconds)
{
    // NaN fails this test too.
    if (milliseconds > 0)
        samples.append(milliseconds);
    else
        ++failed;
}

LatencyWindowSummary LatencyWindowSummary::of(const LatencySeries &series)
{
    return LatencyWindowSummary{series.attempted(), series.failed, LatencyStatistics::median(series.samples),
                                LatencyStatistics::percentile(series.samples, 0.9)};
}

LatencyReport LatencyReport::of(const LatencySeries &idle, const LatencySeries &download,
                                const LatencySeries &upload)
{
    return LatencyReport{LatencyWindowSummary::of(idle), LatencyStatistics::jitter(idle.samples),
                         LatencyWindowSummary::of(download), LatencyWindowSummary::of(upload)};
}

LatencyVerdict LatencyReport::verdict() const
{
    // A window that mostly failed would make any grade a guess: say which one instead.
    if (!idle.usable())
        return LatencyVerdict{std::nullopt, LatencyGradeGap::Idle, std::nullopt};
    if (!download.usable())
        return LatencyVerdict{std::nullopt, LatencyGradeGap::Download, std::nullopt};
    if (!upload.usable())
        return LatencyVerdict{std::nullopt, LatencyGradeGap::Upload, std::nullopt};
    // Idle 20, download 45 and upload 70 give 70 - 20 = 50, which is grade B. A negative increase
    // gives A+.
    const double increase = std::max(*download.median, *upload.median) - *idle.median;
    return LatencyVerdict{LatencyGrades::forIncrease(increase), LatencyGradeGap::None, increase};
}

namespace LatencyGrades {

// The bounds are exclusive: exactly 30 ms is B, and 400 ms or more is F.
LatencyGrade forIncrease(double milliseconds)
{
    if (milliseconds < 5)
        return LatencyGrade::APlus;
    if (milliseconds < 30)
        return LatencyGrade::A;
    if (milliseconds < 60)
        return LatencyGrade::B;
    if (milliseconds < 200)
        return LatencyGrade::C;
    if (milliseconds < 400)
        return LatencyGrade::D;
    return LatencyGrade::F;
}

namespace {

struct GradeNames
{
    LatencyGrade grade;
    const char *text;
    const char *meaningKey;
};

// There is one row per grade; text() and meaningKey() look up a grade's row here, and fromText()
// searches the same table.
constexpr GradeNames gradeNames[] = {
    {LatencyGrade::APlus, "A+", "latencyGradeMeaningAPlus"}, {LatencyGrade::A, "A", "latencyGradeMeaningA"},
    {LatencyGrade::B, "B", "latencyGradeMeaningB"},          {LatencyGrade::C, "C", "latencyGradeMeaningC"},
    {LatencyGrade::D, "D", "latencyGradeMeaningD"},          {LatencyGrade::F, "F", "latencyGradeMeaningF"},
};

const GradeNames &namesOf(LatencyGrade grade)
{
    return *std::find_if(std::begin(gradeNames), std::end(gradeNames),
                         [grade](const GradeNames &names) { return names.grade == grade; });
}

} // namespace

QString text(LatencyGrade grade)
{
    return QString::fromLatin1(namesOf(grade).text);
}

std::optional<LatencyGrade> fromText(const QString &text)
{
    for (const GradeNames &names : gradeNames) {
        // The match is exact and case-sensitive, so "a" gives nothing.
        if (text == QLatin1String(names.text))
            return names.grade;
    }
    return std::nullopt;
}

QString meaningKey(LatencyGrade grade)
{
    return QString::fromLatin1(namesOf(grade).meaningKey);
}

QString gapKey(LatencyGradeGap gap)
{
    switch (gap) {
    case LatencyGradeGap::Idle:
        return QStringLiteral("latencyNoGradeIdle");
    case LatencyGradeGap::Download:
        return QStringLiteral("latencyNoGradeDownload");
    case LatencyGradeGap::Upload:
        return QStringLiteral("latencyNoGradeUpload");
    // None has no key, so it yields an empty string.
    case LatencyGradeGap::None:
        break;
    }
    return {};
}

} // namespace LatencyGrades
