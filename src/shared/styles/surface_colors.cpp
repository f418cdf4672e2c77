/*
 * Returns fixed neutral colours for text, quieter text, card fill and borders, choosing each time
 * between two values by whether the theme in force is dark.
 */
#include "surface_colors.h"

#include "theme.h"

QColor SurfaceColors::text()
{
    return Theme::isDark() ? QColor(0xFFFAFAFA) : QColor(0xFF09090B);
}

QColor SurfaceColors::secondaryText()
{
    return Theme::isDark() ? QColor(0xFFA1A1AA) : QColor(0xFF71717A);
}

QColor SurfaceColors::card()
{
    return Theme::isDark() ? QColor(0xFF27272A) : QColor(Qt::white);
}

QColor SurfaceColors::border()
{
    return Theme::isDark() ? QColor(0xFF3F3F46) : QColor(0xFFE4E4E7);
}
