/*
 * Maps named icons to code points of the icon font and offers static helpers that build the
 * matching font and turn a glyph into a character for drawing.
 */
#pragma once

#include <QChar>
#include <QColor>
#include <QIcon>
#include <QPixmap>

// Glyphs of the bundled Material Icons font, drawn as icons in any colour and size.
enum class AppIcon : char16_t {
    // Each value is the glyph's code point in the font; every one fits in a single UTF-16 unit,
    // which is why char16_t can hold it and glyph needs no surrogate pair.
    Home = 0xe88a,
    BarChart = 0xe26b,
    InfoOutline = 0xe88f,
    HelpOutline = 0xe8fd,
    PrivacyTip = 0xf0dc,
    Settings = 0xe8b8,
    Radar = 0xf04e,
    WifiFind = 0xeb31,
    Speed = 0xe9e4,
    ErrorOutline = 0xe001,
    CheckCircle = 0xe86c,
    Close = 0xe5cd,
    ExpandMore = 0xe5cf,
    ExpandLess = 0xe5ce,
    Menu = 0xe5d2,
    Wifi = 0xe63e,
    Computer = 0xe30a,
    Router = 0xe328,
    Memory = 0xe322,
    WifiTethering = 0xe1e2,
    Looks6 = 0xe3ff,
    Input = 0xe890,
    Lightbulb = 0xe90f,
    Language = 0xe894,
    Public = 0xe80b,
    DarkMode = 0xe51c,
    Tune = 0xe429,
    Update = 0xe923,
    SettingsBackupRestore = 0xe8ba,
    ContentCopy = 0xe14d,
    NewReleases = 0xe031,
    Laptop = 0xe31e,
    DesktopWindows = 0xe30c,
    Refresh = 0xe5d5,
    Devices = 0xe1b1,
    NetworkCheck = 0xe640,
    FileDownload = 0xe2c4,
    FileUpload = 0xe2c6,
    ShowChart = 0xe6e1,
    History = 0xe889,
    Smartphone = 0xe32c,
    Print = 0xe8ad,
    LiveTv = 0xe639,
    Storage = 0xe1db,
    DevicesOther = 0xe337,
    Edit = 0xe3c9,
};

class AppIcons
{
public:
    // Must equal the family name the bundled icon font registers under, or QFont matches some
    // other font instead.
    static QString family() { return QStringLiteral("Material Icons"); }
    static QChar glyph(AppIcon icon) { return QChar(static_cast<char16_t>(icon)); }
    static QFont font(int pixelSize);
    // A crisp pixmap for the given logical size at the given device pixel ratio.
    static QPixmap pixmap(AppIcon icon, const QColor &color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(AppIcon icon, const QColor &color, int size = 24);
};
