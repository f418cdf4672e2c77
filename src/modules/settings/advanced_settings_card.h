#pragma once

#include "settings_services.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppSettingsController;
class OrvixButton;
class QDialog;

// The body of the advanced card: the red button that, once confirmed, deletes the stored history
// and devices, returns the settings to their defaults and closes the program 3 seconds later.
class AdvancedSettingsCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kExitDelayMs = 3000;

    AdvancedSettingsCard(std::shared_ptr<AppSettingsController> settings, const SettingsServices &services,
                         QWidget *parent = nullptr);

    OrvixButton *resetButton() const { return m_button; }
    // Opens the confirmation; `confirmDelete` starts the reset, anything else changes nothing.
    QDialog *confirmReset();

private:
    QCoro::Task<> reset();

    std::shared_ptr<AppSettingsController> m_settings;
    SettingsServices m_services;
    OrvixButton *m_button;
};
