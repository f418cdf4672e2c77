#pragma once

#include "core/dashboard/speed_panel_rules.h"
#include "core/latency/latency_statistics.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class HomeController;
class LatencySummary;
class OrvixButton;
class QLabel;
class SpeedGauge;
class ThinProgressBar;

// The dashboard's speed-test panel: the gauge, the phase under way, its progress, the reason a test
// could not start, and the start button (or, on a connection that is not Wi-Fi, a hint). It follows
// the home controller and announces each test it started once, when that test has finished.
class Speed : public QWidget
{
    Q_OBJECT
public:
    explicit Speed(std::shared_ptr<HomeController> controller, QWidget *parent = nullptr);
    ~Speed() override;

    // What the home screen knows about the connection.
    void setConnection(bool hasInternet, bool isWifi);

    SpeedGauge *gauge() const { return m_gauge; }
    QLabel *phaseLabel() const { return m_phase; }
    // The loaded latency beside the live rate, while a transfer runs.
    QLabel *liveLatencyLabel() const { return m_liveLatency; }
    // The latency figures and the grade, after a test.
    LatencySummary *latencySummary() const { return m_latencySummary; }
    ThinProgressBar *progressBar() const { return m_progress; }
    QLabel *errorLabel() const { return m_error; }
    OrvixButton *button() const { return m_button; }
    QLabel *wifiHint() const { return m_hint; }

    // The height the panel needs: its card's usual body, and room for the latency figures after a test.
    int bodyHeight() const;

signals:
    // A test started here has finished successfully and its notice was opened.
    void completionAnnounced();
    void bodyHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void announceBodyHeight();
    void press();
    QCoro::Task<> runTest(int generation);
    void watchCompletion();

    std::shared_ptr<HomeController> m_controller;
    SpeedGauge *m_gauge;
    QLabel *m_phase;
    QLabel *m_liveLatency;
    QWidget *m_progressBox;
    ThinProgressBar *m_progress;
    QLabel *m_error;
    OrvixButton *m_button;
    QLabel *m_hint;
    LatencySummary *m_latencySummary;
    std::optional<LatencyReport> m_shownReport;
    bool m_hasInternet = true;
    bool m_isWifi = true;
    // The watch of the test started by the last press; a new press replaces it.
    std::optional<SpeedCompletionWatch> m_watch;
    int m_generation = 0;
    int m_bodyHeight = 0;
};
