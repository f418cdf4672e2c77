#pragma once

#include "color_scheme.h"

#include <QPalette>
#include <QString>

class QApplication;

// The look of the whole application: a colour scheme turned into the Fusion style's palette and a
// style sheet for the few controls the palette cannot reach. Screens read the scheme in force to
// pick their own colours; the frame rebuilds the shown screen after a change.
class Theme
{
public:
    static void apply(const ColorScheme &scheme);
    static const ColorScheme &current();
    static bool isDark() { return current().isDark(); }

    static QPalette paletteFor(const ColorScheme &scheme);
    static QString styleSheetFor(const ColorScheme &scheme);

    // The platform's own light / dark preference, read before the program sets its palette.
    static void captureSystemAppearance();
    static Brightness systemBrightness();
    static void setSystemBrightness(Brightness brightness); // for tests

    // Tests switch animations off so that nothing keeps timers running.
    static bool animationsEnabled();
    static void setAnimationsEnabled(bool enabled);
};
