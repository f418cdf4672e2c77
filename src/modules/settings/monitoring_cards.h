#pragma once

#include "core/monitoring/monitor_settings.h"
#include "core/platform/autostart_entry.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class ToggleSwitch;

// The body of the checks card: how often a scan and a speed test run on their own, and whether the
// program starts at login.
class ScheduleSettingsCard : public QWidget
{
    Q_OBJECT
public:
    ScheduleSettingsCard(MonitorSettingsController &settings, AutostartEntry autostart,
                         QWidget *parent = nullptr);

    // Shows the stored values.
    void sync();

private:
    void choose();
    void setStartAtLogin(bool on);

    MonitorSettingsController &m_settings;
    AutostartEntry m_autostart;
    QComboBox *m_scan;
    QComboBox *m_speedTest;
    ToggleSwitch *m_startAtLogin;
};

// The body of the alerts card: a switch per kind of alert, and what counts as a slow connection.
class AlertSettingsCard : public QWidget
{
    Q_OBJECT
public:
    explicit AlertSettingsCard(MonitorSettingsController &settings, QWidget *parent = nullptr);

    void sync();

private:
    void save();

    MonitorSettingsController &m_settings;
    ToggleSwitch *m_newDevice;
    ToggleSwitch *m_gateway;
    ToggleSwitch *m_duplicate;
    ToggleSwitch *m_slow;
    QDoubleSpinBox *m_download;
    QDoubleSpinBox *m_upload;
    QSpinBox *m_inARow;
    bool m_syncing = false;
};

// Saves the settings; when that fails, says why and shows the stored ones again.
QCoro::Task<> saveMonitorSettings(QWidget *context, MonitorSettingsController &settings,
                                  MonitorSettings changed);
