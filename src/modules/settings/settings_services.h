#pragma once

#include "core/platform/autostart_entry.h"

#include <QString>

#include <functional>
#include <memory>

class HistoryStore;
class Launcher;
class MonitorSettingsController;
class QObject;
class QTimer;
class UpdateService;

// What the settings screen works with besides the settings themselves. Tests replace each part.
struct SettingsServices
{
    // The program's one update service; without it the check button asks nothing.
    UpdateService *updates = nullptr;
    // Where addresses are opened.
    Launcher *launcher = nullptr;
    // Ends the program the way closing its window does, so that running native work is stopped.
    std::function<void()> exitApplication;
    // The timer that waits before the program closes after a reset.
    std::function<QTimer *(QObject *parent)> exitTimer;
    // The stored history, which the history card compacts; without it the button is disabled.
    std::shared_ptr<HistoryStore> history;
    // The checks that run on their own and the alerts; without them their cards are not shown.
    MonitorSettingsController *monitoring = nullptr;
    // Where "start at login" is kept; empty: the user's autostart folder.
    QString autostartDirectory;

    AutostartEntry autostart() const;

    // The real ones, with `launcher` and `updates`.
    static SettingsServices standard(Launcher &launcher, UpdateService *updates);
};
