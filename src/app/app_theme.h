#pragma once

#include "shared/styles/color_scheme.h"

// The program's seed colours: a blue for the light theme, a violet for the dark one, and the
// violet for the start-up screens in both.
namespace AppTheme {

constexpr QRgb kLightSeed = 0xFF2F8BED;
constexpr QRgb kDarkSeed = 0xFF4D2FED;
constexpr QRgb kStartupSeed = 0xFF4D2FED;

ColorScheme appScheme(Brightness brightness);
ColorScheme startupScheme(Brightness brightness);

} // namespace AppTheme
