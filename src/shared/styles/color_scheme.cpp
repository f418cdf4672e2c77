/*
 * Derives a whole colour scheme from one seed: the seed's hue sets five palettes of fixed chroma
 * (the error palette has its own hue), and each role takes one tone from its palette, the light or
 * the dark one by the requested brightness.
 */
#include "color_scheme.h"

#include "tonal_palette.h"

#include <algorithm>
#include <cmath>

namespace {

// Chroma of the accompanying palettes, in OKLCH units; the primary keeps a vivid seed's own chroma.
constexpr double kMinPrimaryChroma = 0.145;
constexpr double kSecondaryChroma = 0.05;
constexpr double kTertiaryChroma = 0.075;
constexpr double kTertiaryHueShift = 60.0;
constexpr double kNeutralChroma = 0.012;
constexpr double kNeutralVariantChroma = 0.024;
constexpr double kErrorHue = 29.0;
constexpr double kErrorChroma = 0.2;

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor &seed, Brightness brightness)
{
    double hue = 0, chroma = 0;
    TonalPalette::hueChromaOf(seed, hue, chroma);
    // The floor only raises chroma: a near-grey seed still gives a vivid primary at 0.145, while a
    // seed of chroma 0.2 keeps 0.2.
    const TonalPalette p(hue, std::max(chroma, kMinPrimaryChroma));
    const TonalPalette s(hue, kSecondaryChroma);
    // fmod wraps the shifted hue: a seed hue of 330 gives a tertiary hue of 30.
    const TonalPalette t(std::fmod(hue + kTertiaryHueShift, 360.0), kTertiaryChroma);
    const TonalPalette n(hue, kNeutralChroma);
    const TonalPalette nv(hue, kNeutralVariantChroma);
    const TonalPalette e(kErrorHue, kErrorChroma);

    ColorScheme c;
    c.brightness = brightness;
    const bool dark = brightness == Brightness::Dark;
    // Each role: its tone in the light scheme, then in the dark one.
    auto pick = [dark](const TonalPalette &palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };
    // Pairs keep opposite ends of the tone scale: a light primary at tone 40 carries its text at
    // 100, a dark one at 80 carries text at 20.
    c.primary = pick(p, 40, 80);
    c.onPrimary = pick(p, 100, 20);
    c.primaryContainer = pick(p, 90, 30);
    c.onPrimaryContainer = pick(p, 10, 90);
    c.secondary = pick(s, 40, 80);
    c.onSecondary = pick(s, 100, 20);
    c.secondaryContainer = pick(s, 90, 30);
    c.onSecondaryContainer = pick(s, 10, 90);
    c.tertiary = pick(t, 40, 80);
    c.onTertiary = pick(t, 100, 20);
    c.tertiaryContainer = pick(t, 90, 30);
    c.onTertiaryContainer = pick(t, 10, 90);
    c.error = pick(e, 40, 80);
    c.onError = pick(e, 100, 20);
    c.errorContainer = pick(e, 90, 30);
    c.onErrorContainer = pick(e, 10, 90);
    c.background = pick(n, 99, 10);
    c.onBackground = pick(n, 10, 90);
    c.surface = pick(n, 99, 10);
    c.onSurface = pick(n, 10, 90);
    c.surfaceVariant = pick(nv, 90, 30);
    c.onSurfaceVariant = pick(nv, 30, 80);
    c.surfaceContainerLow = pick(n, 96, 10 + 4);
    c.surfaceContainer = pick(n, 94, 12);
    c.surfaceContainerHigh = pick(n, 92, 17);
    c.outline = pick(nv, 50, 60);
    c.outlineVariant = pick(nv, 80, 30);
    c.inverseSurface = pick(n, 20, 90);
    c.onInverseSurface = pick(n, 95, 20);
    c.inversePrimary = pick(p, 80, 40);
    // Tone 0 in both schemes, so shadow and scrim do not change with brightness.
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    return c;
}
