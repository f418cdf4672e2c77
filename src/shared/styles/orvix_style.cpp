/*
 * Builds the program's text fonts from one family at fixed sizes and weights, applies them to
 * labels, and registers the bundled font files from the resource tree.
 */
#include "orvix_style.h"

#include <QDebug>
#include <QFontDatabase>
#include <QLabel>

QFont OrvixStyle::font(int pixelSize, int weight)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    // The weight number goes straight into QFont::Weight, so callers pass that enum's own scale.
    f.setWeight(QFont::Weight(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont OrvixStyle::h2()
{
    return font(20, 600);
}
QFont OrvixStyle::h3()
{
    return font(18, 600);
}
QFont OrvixStyle::h4()
{
    return font(16, 600);
}
QFont OrvixStyle::text()
{
    return font(14, 400);
}
QFont OrvixStyle::subtitle1()
{
    return font(12, 400);
}
QFont OrvixStyle::statNumber()
{
    return font(24, 700);
}

void OrvixStyle::apply(QLabel *label, const QFont &font, std::optional<QColor> color)
{
    label->setFont(font);
    // Without a colour the label keeps its palette; with one, both text roles are set.
    if (color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *color);
        p.setColor(QPalette::Text, *color);
        label->setPalette(p);
    }
}

void OrvixStyle::loadFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const char *files[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                           "MaterialIcons-Regular.ttf"};
    for (const char *file : files) {
        const QString path = QStringLiteral(":/assets/fonts/") + QLatin1String(file);
        // A file that fails to register is logged and skipped; the rest still load.
        if (QFontDatabase::addApplicationFont(path) < 0)
            qDebug() << "Font load error: " << path;
    }
}
