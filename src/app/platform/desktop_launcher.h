#pragma once

#include "core/platform/launcher.h"

// The desktop's own handlers (QDesktopServices): browser, mail program, default applications.
class DesktopLauncher : public Launcher
{
public:
    bool open(const QUrl &url) override;
};
