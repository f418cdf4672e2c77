#pragma once

#include "core/platform/launcher.h"

#include <QList>
#include <QUrl>

// Records what a screen would open instead of opening it; `fail` makes every open fail.
class RecordingLauncher : public Launcher
{
public:
    QList<QUrl> opened;
    bool fail = false;

    bool open(const QUrl &url) override
    {
        opened << url;
        return !fail;
    }
};
