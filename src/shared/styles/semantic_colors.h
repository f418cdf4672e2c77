#pragma once

#include <QColor>

// The colours that carry a meaning, the same in both themes. Everything that shows a download, an
// upload, the devices, an error, a destructive action or a success uses these, never a literal.
namespace SemanticColors {

inline constexpr QRgb download = 0xFF4D2FED; // also the brand colour
inline constexpr QRgb upload = 0xFF2F8BED;
inline constexpr QRgb ping = 0xFFFF9800;          // orange
inline constexpr QRgb pingUnderLoad = 0xFFE91E63; // pink: the latency while a transfer fills the link
inline constexpr QRgb devices = 0xFF0DC78B;       // green accent
inline constexpr QRgb error = 0xFFD23718;         // errors and destructive actions
inline constexpr QRgb success = 0xFF00865B;

inline constexpr QRgb brand = download;

} // namespace SemanticColors
