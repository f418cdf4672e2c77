/*
 * Turns the seed colours into colour schemes: the app scheme picks its seed by brightness, while
 * the start-up scheme always uses one seed.
 */
#include "app_theme.h"

namespace AppTheme {

ColorScheme appScheme(Brightness brightness)
{
    return ColorScheme::fromSeed(QColor(brightness == Brightness::Dark ? kDarkSeed : kLightSeed), brightness);
}

ColorScheme startupScheme(Brightness brightness)
{
    return ColorScheme::fromSeed(QColor(kStartupSeed), brightness);
}

} // namespace AppTheme
