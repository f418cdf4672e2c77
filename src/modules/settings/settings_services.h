#pragma once

#include <functional>

class Launcher;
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

    // The real ones, with `launcher` and `updates`.
    static SettingsServices standard(Launcher &launcher, UpdateService *updates);
};
