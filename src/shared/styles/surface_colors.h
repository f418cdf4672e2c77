#pragma once

#include <QColor>

// The neutral colours of pages, cards and dialogs in the theme in force (dark or light).
namespace SurfaceColors {

// Text on pages, cards and dialogs: near-white or near-black.
QColor text();
// Quieter text such as a version line.
QColor secondaryText();
// The fill of cards and dialogs.
QColor card();
// The 1 px border of cards and outlined fields.
QColor border();

} // namespace SurfaceColors
