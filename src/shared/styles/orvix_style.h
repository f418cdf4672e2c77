#pragma once

#include <QColor>
#include <QFont>
#include <optional>

class QLabel;

// The text styles every screen uses: one family ("Inter"), six sizes. Sizes are logical pixels, so
// they scale with the screen's device pixel ratio.
class OrvixStyle
{
public:
    static QFont h2();
    static QFont h3();
    static QFont h4();
    static QFont text();
    static QFont subtitle1();
    static QFont statNumber();

    static QFont font(int pixelSize, int weight);

    // Sets a label's font and, when given, its text colour (absent = inherited from the palette).
    static void apply(QLabel *label, const QFont &font, std::optional<QColor> color = std::nullopt);

    // Registers the bundled fonts (Inter and the icon font) once; safe to call again.
    static void loadFonts();
    static QString family() { return QStringLiteral("Inter"); }
};
