#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QStringList>

class QPainter;

// A one-line list of address chips that fits its width and folds the rest into a "+N" chip
// (see fittingChipCount). Painted by the grid's address cells; not a widget of its own, so a
// grid of many rows costs no widgets.
class ResponsiveIpList
{
public:
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 4;
    static constexpr int kFontPixels = 12;

    struct Layout
    {
        QList<QRect> chips; // one per shown address, in order
        QRect overflow;     // null when every address is shown
        QStringList hidden; // the addresses folded into the overflow chip
    };

    // Where the chips of `addresses` stand in `area` (vertically centred).
    static Layout layout(const QStringList &addresses, const QRect &area);
    static void paint(QPainter &painter, const QStringList &addresses, const QRect &area);
    // The overflow chip's tooltip: the folded addresses one per line.
    static QString overflowTooltip(const Layout &layout);

    static QFont chipFont();
    static QFont overflowFont();
};
