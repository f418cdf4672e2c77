/*
 * Builds the latency panel's texts from a LatencyReport: labelled rows, the grade letter and its
 * sentence, and the live loaded latency. Absent figures print as an em dash. Inside this
 * namespace, milliseconds is its own optional-taking overload, not the dashboard figure formatter.
 */
#include "core/dashboard/latency_panel_rules.h"

#include "core/dashboard/dashboard_figures.h"
#include "core/i18n/i18n.h"

namespace LatencyPanelRules {

namespace {

const QString absent = QStringLiteral("\u2014");

// The median, then (under load) how far nine samples in ten stayed, then how many failed, if any did.
QString windowValue(const LatencyWindowSummary &window, bool underLoad)
{
    QStringList parts{milliseconds(window.median)};
    // The nine-in-ten figure is added only under load, when present, and when more than one sample
    // succeeded; 5 samples with 4 failed leave one, so it is left out.
    if (underLoad && window.p90 && window.samples - window.failed > 1)
        parts << I18n::t(QStringLiteral("latencyNineInTen"),
                         {{QStringLiteral("value"), milliseconds(window.p90)}});
    // For example, 2 failed out of 10 adds the failed-samples text filled with 2 and 10.
    if (window.failed > 0)
        parts << I18n::t(QStringLiteral("latencyFailedSamples"), {{QStringLiteral("failed"), window.failed},
                                                                  {QStringLiteral("count"), window.samples}});
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString milliseconds(const std::optional<double> &value)
{
    if (!value)
        return absent;
    // The decimals are chosen before rounding: 8.44 gives "8.4 ms", 123.6 gives "124 ms", and
    // 99.96 gives "100.0 ms".
    return QString::number(*value, 'f', *value < 100 ? 1 : 0) + QStringLiteral(" ms");
}

QList<Row> rows(const LatencyReport &report)
{
    return {
        {I18n::t(QStringLiteral("latencyIdle")), windowValue(report.idle, false)},
        {I18n::t(QStringLiteral("latencyJitter")), milliseconds(report.jitter)},
        {I18n::t(QStringLiteral("latencyDownloading")), windowValue(report.download, true)},
        {I18n::t(QStringLiteral("latencyUploading")), windowValue(report.upload, true)},
    };
}

QString gradeLabel(const LatencyReport &report)
{
    const std::optional<LatencyGrade> grade = report.verdict().grade;
    return grade ? LatencyGrades::text(*grade) : absent;
}

QString gradeSentence(const LatencyReport &report)
{
    const LatencyVerdict verdict = report.verdict();
    // Without a grade, the verdict's gap chooses the sentence that explains why there is none.
    return I18n::t(verdict.grade ? LatencyGrades::meaningKey(*verdict.grade)
                                 : LatencyGrades::gapKey(verdict.gap));
}

std::optional<double> liveLatency(const std::optional<SpeedStatus> &status,
                                  const std::optional<LoadedLatency> &loaded)
{
    // isRunning is false for an empty status, so status is read only when present; a download
    // sample is dropped once the upload phase begins.
    if (!loaded || !DashboardFigures::isRunning(status) || status->phase != loaded->phase)
        return std::nullopt;
    return loaded->milliseconds;
}

} // namespace LatencyPanelRules
