#pragma once

#include <QColor>

// A hue and chroma from which any tone (0 = black ... 100 = white) can be drawn. Tones are perceptual
// lightness (CIE L*), so the same tone of two palettes contrasts equally against a third colour;
// hue and chroma live in OKLCH, which keeps blues blue as they lighten. A colour outside the sRGB
// gamut keeps its tone and hue and gives up chroma.
class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hueDegrees, double chroma);

    static TonalPalette fromColor(const QColor &color);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    QColor tone(double tone) const;

    // The CIE L* of a colour: its tone.
    static double toneOf(const QColor &color);
    // OKLCH hue (degrees) and chroma of a colour.
    static void hueChromaOf(const QColor &color, double &hueDegrees, double &chroma);

private:
    double m_hue = 0.0;
    double m_chroma = 0.0;
};
