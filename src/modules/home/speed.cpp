/*
 * The dashboard's speed-test panel: the constructor stacks the gauge, phase, live latency,
 * progress bar, latency summary, error, start button and Wi-Fi hint in one column, and sync()
 * redraws all of them from the home controller's state on every controller change and every new
 * connection state. A press starts the controller's test as a coroutine tagged with a generation
 * number, while a completion watch compares the statuses that follow and opens at most one success
 * or failure notice for that press. Whenever the shown rows or the width change the height the
 * panel needs, it emits that height so its card can resize.
 */
#include "speed.h"

#include "controllers/home_controller.h"
#include "core/dashboard/dashboard_figures.h"
#include "core/dashboard/latency_panel_rules.h"
#include "core/i18n/i18n.h"
#include "latency_summary.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/orvix_button.h"
#include "speed_gauge.h"
#include "thin_progress_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kButtonWidth = 140;

} // namespace

// Only the progress bar gets a parent here (its box); the layout below reparents every other
// widget to the panel, and the final sync() sets each label and visibility before the panel is
// first shown.
Speed::Speed(std::shared_ptr<HomeController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_gauge(new SpeedGauge), m_phase(new QLabel),
      m_liveLatency(new QLabel), m_progressBox(new QWidget),
      m_progress(new ThinProgressBar(QColor(SemanticColors::upload), I18n::t(QStringLiteral("speedTest")),
                                     m_progressBox)),
      m_error(new QLabel), m_button(new OrvixButton(I18n::t(QStringLiteral("startTest")), kButtonWidth)),
      m_hint(new QLabel), m_latencySummary(new LatencySummary)
{
    setObjectName(QStringLiteral("speedPanel"));
    OrvixStyle::apply(m_phase, OrvixStyle::font(14, 700));
    m_phase->setAlignment(Qt::AlignCenter);
    OrvixStyle::apply(m_liveLatency, OrvixStyle::text());
    m_liveLatency->setAlignment(Qt::AlignCenter);
    m_liveLatency->setObjectName(QStringLiteral("liveLatency"));

    // The bar: 100 px wide with 10 px around it, on a transparent track.
    m_progressBox->setFixedWidth(100);
    auto *progressLayout = new QVBoxLayout(m_progressBox);
    progressLayout->setContentsMargins(10, 10, 10, 10);
    progressLayout->addWidget(m_progress);

    OrvixStyle::apply(m_error, OrvixStyle::text(), QColor(SemanticColors::error));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(8, 8, 8, 8);

    // The hint's text never changes; sync() only shows it when there is internet but the
    // connection is not Wi-Fi.
    m_hint->setText(I18n::t(QStringLiteral("connectToWifiShort")));
    OrvixStyle::apply(m_hint, OrvixStyle::h2());
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives the gauge all spare height, while every other row keeps its own size.
    layout->addWidget(m_gauge, 1);
    layout->addWidget(m_phase);
    layout->addWidget(m_liveLatency);
    layout->addWidget(m_progressBox, 0, Qt::AlignHCenter);
    layout->addWidget(m_latencySummary);
    layout->addWidget(m_error);
    layout->addSpacing(10);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addWidget(m_hint);

    connect(m_button, &OrvixButton::clicked, this, &Speed::press);
    // The watch sees each status the controller announces before sync() redraws the panel for it.
    connect(m_controller.get(), &HomeController::changed, this, [this] {
        watchCompletion();
        sync();
    });
    sync();
}

Speed::~Speed() = default;

void Speed::setConnection(bool hasInternet, bool isWifi)
{
    // The home screen may repeat the same connection state; returning early spares a full sync().
    if (m_hasInternet == hasInternet && m_isWifi == isWifi)
        return;
    m_hasInternet = hasInternet;
    m_isWifi = isWifi;
    sync();
}

void Speed::sync()
{
    const std::optional<SpeedStatus> &status = m_controller->speedStatus();
    const bool running = DashboardFigures::isRunning(status);

    m_gauge->setValue(SpeedPanelRules::gaugeValue(status));

    const QString phaseKey = SpeedPanelRules::phaseKey(status);
    // An empty key means no phase to name, so nothing is translated.
    const QString phase = phaseKey.isEmpty() ? QString() : I18n::t(phaseKey);
    // Comparing first avoids resetting identical text on every progress record.
    if (m_phase->text() != phase)
        m_phase->setText(phase);
    m_phase->setVisible(running);

    // Beside the live rate: the loaded latency of the window under way ("—" until its first sample).
    const bool loaded = running && status->status == QLatin1String("running");
    if (loaded) {
        const QString live =
            I18n::t(QStringLiteral("latencyUnderLoad"),
                    {{QStringLiteral("value"), LatencyPanelRules::milliseconds(LatencyPanelRules::liveLatency(
                                                   status, m_controller->loadedLatency()))}});
        if (m_liveLatency->text() != live)
            m_liveLatency->setText(live);
    }
    m_liveLatency->setVisible(loaded);

    const std::optional<LatencyReport> &report = m_controller->latencyReport();
    // Comparing the optionals means setReport runs only when a different report arrives.
    if (report && report != m_shownReport) {
        m_latencySummary->setReport(*report);
        m_shownReport = report;
    }
    // The figures only show between tests, and only once a report exists.
    m_latencySummary->setVisible(!running && report.has_value());

    m_progressBox->setVisible(running);
    if (running) {
        // Progress is scaled to 0..1: a status at half of completeProgress gives 0.5, which the
        // bar stores as 500 of its 1000 steps.
        m_progress->setFraction(status->progress / SpeedStatus::completeProgress);
    }

    const std::optional<QString> &error = m_controller->errorMessage();
    // Without an error the label is only hidden, keeping its old text until a new error replaces
    // it.
    if (error && m_error->text() != *error)
        m_error->setText(*error);
    m_error->setVisible(error.has_value());

    const QString label = I18n::t(SpeedPanelRules::buttonKey(status));
    // The button is only touched when the translated label for this status differs; its object
    // name follows the label and update() repaints it.
    if (m_button->text() != label) {
        m_button->setText(label);
        m_button->setObjectName(label);
        m_button->update();
    }
    // With internet and no test running, Wi-Fi shows the button and any other connection shows the
    // hint; without internet, or during a test, neither is shown.
    m_button->setVisible(m_hasInternet && !running && m_isWifi);
    m_hint->setVisible(m_hasInternet && !running && !m_isWifi);

    // Rows may have just appeared or gone, so the needed height is checked again.
    announceBodyHeight();
}

void Speed::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    announceBodyHeight(); // the grade's sentence wraps by the width
}

void Speed::announceBodyHeight()
{
    const int height = bodyHeight();
    // The signal only fires when the height differs from the last one announced.
    if (height != m_bodyHeight) {
        m_bodyHeight = height;
        emit bodyHeightChanged(height);
    }
}

int Speed::bodyHeight() const
{
    // With the summary hidden the panel needs only the card's usual body.
    if (m_latencySummary->isHidden())
        return InformationCard::kOpenBodyHeight;
    // The gauge keeps its room; the figures come below it.
    const int figures = m_latencySummary->hasHeightForWidth() ? m_latencySummary->heightForWidth(width())
                                                              : m_latencySummary->sizeHint().height();
    return InformationCard::kOpenBodyHeight + figures;
}

void Speed::press()
{
    if (DashboardFigures::isRunning(m_controller->speedStatus()))
        return; // "wait": a test is under way
    // The watch starts from the status as it stands before the test, and it replaces any watch
    // from an earlier press.
    m_watch.emplace(m_controller->speedStatus());
    // Each press gets a new generation, so an older runTest that finishes later knows it no longer
    // owns the watch.
    runTest(++m_generation);
}

QCoro::Task<> Speed::runTest(int generation)
{
    // The QPointer reveals whether the panel was destroyed during the await; the shared_ptr copy
    // keeps the controller alive for it.
    const QPointer<Speed> self(this);
    const std::shared_ptr<HomeController> controller = m_controller;
    co_await controller->startSpeedTest();
    // Either the panel is gone or a newer press owns the watch, so nothing more is done here.
    if (!self || generation != m_generation)
        co_return;
    // The test has ended: look once more, then let the watch go, so that a test that never started
    // cannot have its watch announce the next test a second time.
    watchCompletion();
    m_watch.reset();
}

void Speed::watchCompletion()
{
    if (!m_watch)
        return;
    const SpeedCompletionWatch::Outcome outcome = m_watch->observe(m_controller->speedStatus());
    // Pending keeps the watch for the next status.
    if (outcome == SpeedCompletionWatch::Outcome::Pending)
        return;
    // The watch is dropped before any notice opens, so this outcome is reported at most once.
    m_watch.reset();
    // Only while the panel is shown: a test that ends as the person changes screens says nothing.
    if (outcome == SpeedCompletionWatch::Outcome::Completed &&
        Dialogs::success(this, I18n::t(QStringLiteral("speedTestCompleted"))))
        emit completionAnnounced();
    // A failed test says so, with why behind the notice's toggle.
    if (outcome == SpeedCompletionWatch::Outcome::Failed)
        Dialogs::alert(this, m_controller->speedStatus()->error.value_or(QString()),
                       I18n::t(m_controller->speedResultNotStored() ? QStringLiteral("speedTestNotStored")
                                                                    : QStringLiteral("speedTestFailed")));
}
