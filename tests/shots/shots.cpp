/*
 * Runs the screenshot tool: makers register under a group name into a registry that is built on
 * first use. main then runs the selected makers against one Shots object, which holds the output
 * folder and counts saved pictures. Each maker builds its widgets, often once per look through
 * forEachLook, and calls save or saveShown. Both wait for the window to be exposed, give it 50 ms
 * to settle and grab it into a PNG file. The exit code is 2 with no arguments, 1 when nothing was
 * saved and 0 otherwise.
 */
#include "shots.h"

#include "app/app_theme.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "private_home.h"
#include "shared/styles/theme.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

QMap<QString, Shots::Make> &makers()
{
    // A function-local static is built on first call, so makers can register from other files'
    // static initialisers regardless of the order in which files are initialised.
    static QMap<QString, Shots::Make> registry;
    return registry;
}

} // namespace

bool Shots::add(const QString &group, Make make)
{
    makers().insert(group, std::move(make));
    // Always returns true, so registration can be written as a static bool initialiser.
    return true;
}

void Shots::useTheme(bool dark)
{
    Theme::apply(AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light));
}

void Shots::forEachLook(const QString &prefix, const std::function<void(const Look &)> &shoot)
{
    for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en")}) {
        I18n::catalogue().load(language);
        for (bool dark : {false, true}) {
            for (int width : {1280, 880}) {
                useTheme(dark);
                const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
                shoot({language, dark, width,
                       QStringLiteral("%1-%2-%3-%4").arg(prefix).arg(width).arg(theme, language)});
            }
        }
    }
    // Portuguese is reloaded so makers that run afterwards start in the language main set.
    I18n::catalogue().load(QStringLiteral("pt"));
}

void Shots::save(QWidget &widget, const QString &name, QSize size)
{
    if (size.isValid())
        widget.resize(size);
    widget.show();
    saveShown(widget, name);
}

void Shots::saveShown(QWidget &window, const QString &name)
{
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "shots: %s was never shown\n", qPrintable(name));
    QTest::qWait(50); // layouts, fonts and first paints
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (window.grab().toImage().save(path))
        ++saved;
    else
        std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(path));
}

// shots FOLDER [GROUP...]: every group, or only those named.
int main(int argc, char **argv)
{
    PrivateHome home;
    QApplication app(argc, argv);
    prepareUiTest();
    I18n::catalogue().load(QStringLiteral("pt"));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: shots FOLDER [GROUP...]\ngroups: %s\n",
                     qPrintable(makers().keys().join(QLatin1Char(' '))));
        return 2;
    }
    Shots shots;
    shots.folder = args.first();
    QDir().mkpath(shots.folder);
    const QStringList only = args.mid(1);
    for (auto it = makers().cbegin(); it != makers().cend(); ++it) {
        // Makers run in the map's key order, which is alphabetical by group name.
        if (only.isEmpty() || only.contains(it.key()))
            it.value()(shots);
    }
    std::printf("shots: %d pictures in %s\n", shots.saved, qPrintable(QDir(shots.folder).absolutePath()));
    return shots.saved > 0 ? 0 : 1;
}
