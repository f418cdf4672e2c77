#pragma once

#include "shared/styles/color_scheme.h"
#include "shared/styles/semantic_colors.h"

// The program's seed colours: a blue for the light theme, a violet for the dark one, and the
// violet for the start-up screens in both.
namespace AppTheme {

constexpr QRgb kLightSeed = SemanticColors::upload;
constexpr QRgb kDarkSeed = SemanticColors::brand;
constexpr QRgb kStartupSeed = SemanticColors::brand;

ColorScheme appScheme(Brightness brightness);
ColorScheme startupScheme(Brightness brightness);

} // namespace AppTheme
