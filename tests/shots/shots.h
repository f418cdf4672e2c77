#pragma once

#include "shared/styles/color_scheme.h"

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// Screenshots for people to look at (make shots): every registered shot renders its widgets
// offscreen in the themes and widths it chooses and saves them as PNG files. Nothing is checked
// here; the tests check what can be checked.
class Shots
{
public:
    using Make = std::function<void(Shots &)>;

    // Registers a maker; use a file-level `static const bool registered = Shots::add(...)`.
    static bool add(const QString &group, Make make);

    // Applies the program's own theme (light or dark) to everything created afterwards.
    static void useTheme(bool dark);

    // One of the looks a screen is shown in, and the file name it gets:
    // "<prefix>-<width>-<light|dark>-<language>".
    struct Look
    {
        QString language;
        bool dark = false;
        int width = 0;
        QString name;
    };
    // Calls `shoot` in Portuguese and English, light and dark, 1280 and 880 px wide, with the
    // language loaded and the theme applied; Portuguese is loaded again afterwards.
    static void forEachLook(const QString &prefix, const std::function<void(const Look &)> &shoot);
    // Shows the widget at the size, lets it settle and saves "<name>.png".
    void save(QWidget &widget, const QString &name, QSize size = {});
    // Saves a top-level window that is already shown (a dialog).
    void saveShown(QWidget &window, const QString &name);

    QString folder;
    int saved = 0;
};
