#pragma once

#include "settings_services.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppSettingsController;
class OrvixButton;
class ToggleSwitch;

// The body of the general card: the automatic-updates switch and the button that checks for a
// newer release at once (a second press while a check runs does nothing).
class GeneralSettingsCard : public QWidget
{
    Q_OBJECT
public:
    GeneralSettingsCard(AppSettingsController &settings, const SettingsServices &services,
                        QWidget *parent = nullptr);

    ToggleSwitch *automaticUpdatesSwitch() const { return m_switch; }
    OrvixButton *checkButton() const { return m_button; }
    bool isChecking() const { return m_checking; }
    // Shows the controller's value.
    void sync();

private:
    QCoro::Task<> checkForUpdates();
    void setChecking(bool checking);

    AppSettingsController &m_settings;
    SettingsServices m_services;
    ToggleSwitch *m_switch;
    OrvixButton *m_button;
    bool m_checking = false;
};
