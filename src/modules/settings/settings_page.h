#pragma once

#include "app/view/shell_view.h"
#include "settings_services.h"

#include <QWidget>

#include <memory>

class AboutCard;
class AdvancedSettingsCard;
class AlertSettingsCard;
class AppCardShell;
class AppSettingsController;
class CardFlow;
class GeneralSettingsCard;
class HistorySettingsCard;
class QComboBox;
class QScrollArea;
class ScheduleSettingsCard;
class ToggleSwitch;

// The settings view: six cards (style, language, general, about, history, advanced) in one column below
// 800 px and two from 800 px. Every value shown comes from the settings controller and is drawn
// again when it notifies; a change that cannot be saved is reported, not silently dropped.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(std::shared_ptr<AppSettingsController> settings, SettingsServices services,
                 QWidget *parent = nullptr);
    ~SettingsPage() override;

    ToggleSwitch *darkModeSwitch() const { return m_darkMode; }
    QComboBox *languageBox() const { return m_language; }
    GeneralSettingsCard *generalCard() const { return m_general; }
    AboutCard *aboutCard() const { return m_about; }
    HistorySettingsCard *historyCard() const { return m_history; }
    AdvancedSettingsCard *advancedCard() const { return m_advanced; }
    // Null without the monitoring settings.
    ScheduleSettingsCard *scheduleCard() const { return m_schedule; }
    AlertSettingsCard *alertCard() const { return m_alerts; }
    const QList<AppCardShell *> &cards() const { return m_cards; }
    int columns() const;

    // The values of the language drop-down, in order.
    static QStringList languageCodes();

    static ShellView view(const ViewContext &context);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *styleCard();
    QWidget *languageCard();
    void sync();
    void chooseLanguage(int index);
    void rememberFocus();

    std::shared_ptr<AppSettingsController> m_settings;
    SettingsServices m_services;
    QScrollArea *m_scroll;
    CardFlow *m_flow;
    ToggleSwitch *m_darkMode = nullptr;
    QComboBox *m_language = nullptr;
    GeneralSettingsCard *m_general = nullptr;
    AboutCard *m_about = nullptr;
    HistorySettingsCard *m_history = nullptr;
    AdvancedSettingsCard *m_advanced = nullptr;
    ScheduleSettingsCard *m_schedule = nullptr;
    AlertSettingsCard *m_alerts = nullptr;
    QList<AppCardShell *> m_cards;
};
