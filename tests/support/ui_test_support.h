#pragma once

#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"

#include <QStandardPaths>

// Common set-up of the interface tests: test paths, the bundled fonts, no animations.
inline void prepareUiTest()
{
    QStandardPaths::setTestModeEnabled(true);
    Theme::setAnimationsEnabled(false);
    OrvixStyle::loadFonts();
}
