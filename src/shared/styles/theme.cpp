/*
 * Holds the colour scheme in force and turns it into the application's look. apply stores the
 * scheme, installs the Fusion style once, and then sets the fonts, a palette built by paletteFor
 * and a style sheet built by styleSheetFor. Until the first apply, current() returns a light
 * scheme seeded from the upload colour. The system brightness and the animation switch are plain
 * globals that other code reads. captureSystemAppearance reads the application palette, so once
 * apply has replaced that palette it would measure the program's own scheme.
 */
#include "theme.h"

#include "semantic_colors.h"

#include "orvix_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The scheme is a function-local static, so the default is built on first use. apply overwrites it
// in place, so references already returned by current() stay valid and see the new values.
ColorScheme &currentScheme()
{
    static ColorScheme scheme = ColorScheme::fromSeed(QColor(SemanticColors::upload), Brightness::Light);
    return scheme;
}

// Light until captureSystemAppearance or setSystemBrightness runs.
Brightness g_systemBrightness = Brightness::Light;
bool g_animations = true;

// Formats a colour for the style sheet. An opaque colour becomes #rrggbb; any other becomes rgba()
// with the alpha as an integer from 0 to 255. For example, primary at alpha 0.08 gives
// rgba(r,g,b,20).
QString css(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Returns a copy of c whose alpha is replaced, not multiplied, by alpha (0.0 to 1.0).
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

// Maps scheme roles onto QPalette roles with the same colours for the Active and Inactive groups,
// so a window that loses focus looks unchanged.
QPalette Theme::paletteFor(const ColorScheme &s)
{
    QPalette p;
    auto both = [&p](QPalette::ColorRole role, const QColor &c) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
    };
    both(QPalette::Window, s.surface);
    both(QPalette::WindowText, s.onSurface);
    both(QPalette::Base, s.surface);
    both(QPalette::AlternateBase, s.surfaceContainer);
    both(QPalette::Text, s.onSurface);
    both(QPalette::Button, s.surfaceContainerLow);
    both(QPalette::ButtonText, s.onSurface);
    both(QPalette::BrightText, s.error);
    both(QPalette::Highlight, s.primary);
    both(QPalette::HighlightedText, s.onPrimary);
    both(QPalette::Link, s.primary);
    both(QPalette::LinkVisited, s.tertiary);
    both(QPalette::ToolTipBase, s.inverseSurface);
    both(QPalette::ToolTipText, s.onInverseSurface);
    both(QPalette::PlaceholderText, s.onSurfaceVariant);
    both(QPalette::Light, s.surfaceContainerHigh);
    both(QPalette::Midlight, s.surfaceContainer);
    both(QPalette::Mid, s.outlineVariant);
    both(QPalette::Dark, s.outline);
    both(QPalette::Shadow, withAlpha(s.shadow, 0.3));
    // Disabled text is onSurface at 38 % alpha. Disabled surfaces copy their Active colour, so
    // greyed controls keep their background. These loops read values set by the both() calls
    // above, so they must run after them.
    const QColor disabled = withAlpha(s.onSurface, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabled);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    // A disabled selection becomes a faint 12 % onSurface wash instead of the primary colour.
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(s.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
    return p;
}

// Builds the style sheet from a template whose @name tokens are replaced by the scheme's colours,
// each formatted through css().
QString Theme::styleSheetFor(const ColorScheme &s)
{
    // Plain push buttons look like text buttons; "variant" picks the filled and outlined kinds.
    QString sheet = QStringLiteral(R"(
QPushButton { background: transparent; color: @primary; border: none; border-radius: 20px;
              padding: 9px 16px; font-weight: 600; min-height: 22px; }
QPushButton:hover { background: @primaryHover; }
QPushButton:pressed { background: @primaryPressed; }
QPushButton:focus { background: @primaryHover; }
QPushButton:disabled { color: @disabled; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; padding: 9px 24px; }
QPushButton[variant="filled"]:hover { background: @primaryStrong; }
QPushButton[variant="filled"]:focus { border: 2px solid @outline; padding: 7px 22px; }
QPushButton[variant="filled"]:disabled { background: @disabledBg; color: @disabled; }
QPushButton[variant="outlined"] { border: 1px solid @outline; }
QToolButton { background: transparent; border: none; border-radius: 20px; padding: 8px; }
QToolButton:hover, QToolButton:focus { background: @onSurfaceHover; }
QToolButton:pressed { background: @onSurfacePressed; }
QToolTip { background: @inverseSurface; color: @onInverseSurface; border: none; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: @scrollHandle; border-radius: 3px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: @outline; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QMenu { background: @surfaceContainer; color: @onSurface; border: 1px solid @outlineVariant; padding: 4px; }
QMenu::item { padding: 6px 16px; border-radius: 4px; }
QMenu::item:selected { background: @onSurfaceHover; }
)");
    // Order matters because replace() matches plain substrings: each token must be replaced before
    // any shorter token that is its prefix. For example, @primaryHover comes before @primary,
    // @onSurfaceHover before @onSurface, @disabledBg before @disabled, and @outlineVariant before
    // @outline. Otherwise @primaryHover would become the primary colour followed by "Hover".
    const std::pair<const char *, QColor> vars[] = {
        {"@primaryHover", withAlpha(s.primary, 0.08)},
        {"@primaryPressed", withAlpha(s.primary, 0.16)},
        {"@primaryStrong", s.isDark() ? s.primaryContainer : s.onPrimaryContainer},
        {"@primary", s.primary},
        {"@onPrimary", s.onPrimary},
        {"@disabledBg", withAlpha(s.onSurface, 0.12)},
        {"@disabled", withAlpha(s.onSurface, 0.38)},
        {"@onSurfaceHover", withAlpha(s.onSurface, 0.08)},
        {"@onSurfacePressed", withAlpha(s.onSurface, 0.12)},
        {"@onSurface", s.onSurface},
        {"@inverseSurface", s.inverseSurface},
        {"@onInverseSurface", s.onInverseSurface},
        {"@scrollHandle", withAlpha(s.onSurfaceVariant, 0.4)},
        {"@surfaceContainer", s.surfaceContainer},
        {"@outlineVariant", s.outlineVariant},
        {"@outline", s.outline},
    };
    for (const auto &[name, color] : vars)
        sheet.replace(QLatin1String(name), css(color));
    return sheet;
}

// The scheme is stored first, so current() reflects it even when there is no QApplication (none at
// all, or only a core or GUI application) and the rest is skipped.
void Theme::apply(const ColorScheme &scheme)
{
    currentScheme() = scheme;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Fusion draws every control from the palette, the same on every platform. Set once: a style
    // sheet wraps the style, so the one in force cannot be asked which it is.
    static bool fusion = false;
    if (!fusion) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        fusion = true;
    }
    // Runs on every apply, not only the first. The second setFont gives QPushButton the font(14,
    // 600) variant in place of the general text font.
    OrvixStyle::loadFonts();
    QApplication::setFont(OrvixStyle::text());
    QApplication::setFont(OrvixStyle::font(14, 600), "QPushButton");
    // The palette goes in before the style sheet; the sheet then overrides only the controls it
    // names.
    QApplication::setPalette(paletteFor(scheme));
    app->setStyleSheet(styleSheetFor(scheme));
}

const ColorScheme &Theme::current()
{
    return currentScheme();
}

void Theme::captureSystemAppearance()
{
    // Qt 6.4 has no colour-scheme query; the platform theme's own palette tells light from dark.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    g_systemBrightness = window.lightnessF() < 0.5 ? Brightness::Dark : Brightness::Light;
}

Brightness Theme::systemBrightness()
{
    return g_systemBrightness;
}

void Theme::setSystemBrightness(Brightness brightness)
{
    g_systemBrightness = brightness;
}

bool Theme::animationsEnabled()
{
    return g_animations;
}

void Theme::setAnimationsEnabled(bool enabled)
{
    g_animations = enabled;
}
