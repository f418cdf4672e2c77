#pragma once

#include <QColor>

enum class Brightness { Light, Dark };

// The colour roles of a Material 3 style scheme, generated from one seed colour: five tonal
// palettes (primary from the seed, secondary and tertiary beside it, two near-greys) and the
// fixed tone of each role for a light or a dark scheme.
struct ColorScheme
{
    Brightness brightness = Brightness::Light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLow, surfaceContainer, surfaceContainerHigh;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim;

    bool isDark() const { return brightness == Brightness::Dark; }

    static ColorScheme fromSeed(const QColor &seed, Brightness brightness);
};
