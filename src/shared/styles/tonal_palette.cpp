/*
 * Converts between sRGB and two colour models to build tonal palettes. Hue and chroma are the
 * polar form of OKLab, while a tone is CIE L* computed from relative luminance. tone() turns L*
 * into a target luminance, bisects for the OKLab lightness that reaches it, and then bisects for
 * the largest chroma, capped at the palette's own, that stays inside sRGB. fromColor and
 * hueChromaOf go the other way, and toneOf measures a colour's tone.
 */
#include "tonal_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Linear-light sRGB channels; a colour outside the gamut has values below 0 or above 1.
struct Linear
{
    double r, g, b;
};

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Goes from OKLab to linear sRGB through the cubes of the intermediate values. The result is not
// clamped, so out-of-gamut colours keep their overshooting channels for inGamut to detect.
Linear oklabToLinear(double L, double a, double b)
{
    const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

void linearToOklab(const Linear &c, double &L, double &a, double &b)
{
    const double l = std::cbrt(0.4122214708 * c.r + 0.5363015702 * c.g + 0.0514459929 * c.b);
    const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    L = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    b = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
}

// Relative luminance Y from linear sRGB. The weights sum to 1, so white gives 1.0.
double luminance(const Linear &c)
{
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

// CIE L* to Y on a 0 to 1 scale. For example, L* 50 gives f = 66/116 ≈ 0.569 and Y ≈ 0.184; the
// darkest tones take the linear branch.
double lstarToY(double lstar)
{
    const double f = (lstar + 16.0) / 116.0;
    return f * f * f > 216.0 / 24389.0 ? f * f * f : lstar / (24389.0 / 27.0);
}

double yToLstar(double y)
{
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * (24389.0 / 27.0);
}

// The tolerance accepts channels that bisection leaves a hair outside 0 to 1.
bool inGamut(const Linear &c)
{
    constexpr double eps = 1e-7;
    return c.r >= -eps && c.r <= 1 + eps && c.g >= -eps && c.g <= 1 + eps && c.b >= -eps && c.b <= 1 + eps;
}

// The OKLab colour of the given hue and chroma whose luminance is `y`: luminance grows with L for a
// fixed hue and chroma, so a bisection finds it.
Linear solveForLuminance(double y, double hueRad, double chroma)
{
    const double a = chroma * std::cos(hueRad), b = chroma * std::sin(hueRad);
    // After 40 halvings, L is known to within about 1e-12. The colour returned is the one at the
    // last midpoint tried, not at lo or hi.
    double lo = 0.0, hi = 1.0;
    Linear c{};
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        c = oklabToLinear(mid, a, b);
        (luminance(c) < y ? lo : hi) = mid;
    }
    return c;
}

Linear linearOf(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return {toLinear(rgb.redF()), toLinear(rgb.greenF()), toLinear(rgb.blueF())};
}

} // namespace

TonalPalette::TonalPalette(double hueDegrees, double chroma) : m_hue(hueDegrees), m_chroma(chroma) {}

TonalPalette TonalPalette::fromColor(const QColor &color)
{
    double hue = 0, chroma = 0;
    hueChromaOf(color, hue, chroma);
    return {hue, chroma};
}

// Tones at or beyond 0 and 100 return pure black and white without searching.
QColor TonalPalette::tone(double tone) const
{
    tone = std::clamp(tone, 0.0, 100.0);
    if (tone <= 0.0)
        return QColor(0, 0, 0);
    if (tone >= 100.0)
        return QColor(255, 255, 255);
    // For example, tone 50 targets Y ≈ 0.184.
    const double y = lstarToY(tone);
    const double hueRad = m_hue * std::numbers::pi / 180.0;
    // Largest chroma up to the palette's own that stays inside sRGB at this tone.
    double lo = 0.0, hi = m_chroma;
    // The grey of this tone (chroma 0) is the fallback when no chroma tried fits.
    Linear best = solveForLuminance(y, hueRad, 0.0);
    Linear c = solveForLuminance(y, hueRad, hi);
    // The full chroma is tried first. Only when it leaves sRGB do 24 halvings of 0 to chroma find
    // the gamut edge, to within chroma / 2^24.
    if (inGamut(c)) {
        best = c;
    } else {
        for (int i = 0; i < 24; ++i) {
            const double mid = (lo + hi) / 2;
            c = solveForLuminance(y, hueRad, mid);
            if (inGamut(c)) {
                best = c;
                lo = mid;
            } else {
                hi = mid;
            }
        }
    }
    // Clamping before and after the transfer curve stops overshoots within inGamut's tolerance
    // from giving channels outside 0 to 1.
    auto channel = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(best.r)), float(channel(best.g)), float(channel(best.b)));
}

double TonalPalette::toneOf(const QColor &color)
{
    return yToLstar(luminance(linearOf(color)));
}

// Hue is the angle of (a, b), moved from atan2's -180 to 180 into 0 to 360. For a grey, a and b
// are near zero, so the chroma is near 0 and the hue is whatever atan2 yields.
void TonalPalette::hueChromaOf(const QColor &color, double &hueDegrees, double &chroma)
{
    double L = 0, a = 0, b = 0;
    linearToOklab(linearOf(color), L, a, b);
    chroma = std::hypot(a, b);
    hueDegrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hueDegrees < 0)
        hueDegrees += 360.0;
}
