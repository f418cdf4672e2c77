#pragma once

#include "shared/styles/app_icons.h"

// Glyphs of the bundled icon font that only the history screen uses.
namespace HistoryIcons {

inline constexpr AppIcon csv = static_cast<AppIcon>(0xe873);  // description
inline constexpr AppIcon pdf = static_cast<AppIcon>(0xe415);  // picture_as_pdf
inline constexpr AppIcon json = static_cast<AppIcon>(0xe86f); // code
inline constexpr AppIcon show = static_cast<AppIcon>(0xe8f4); // visibility
inline constexpr AppIcon hide = static_cast<AppIcon>(0xe8f5); // visibility_off
inline constexpr AppIcon date = static_cast<AppIcon>(0xe878); // event

} // namespace HistoryIcons
