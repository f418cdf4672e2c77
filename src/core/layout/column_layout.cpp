/*
 * Works out how many equal columns of cards fit a width, and how wide each card then is.
 * Per-screen wrappers fix the cell width, the column range, the padding and the gap. Each screen's
 * cardWidth first asks that screen's own columns for the count.
 */
#include "core/layout/column_layout.h"

#include <algorithm>

int ColumnLayout::columns(int width, int cellWidth, int minColumns, int maxColumns)
{
    // A zero or negative cell width allows the maximum, and a negative width counts as 0.
    // HomeLayout at 864 px: (864 − 40) / 412 = 2.
    const int fitting = cellWidth > 0 ? std::max(0, width) / cellWidth : maxColumns;
    return std::clamp(fitting, minColumns, maxColumns);
}

int ColumnLayout::cellWidth(int width, int padding, int gap, int columns)
{
    // No columns would divide by zero, so the width is 0.
    if (columns < 1)
        return 0;
    // SettingsLayout at 900 px: 2 columns, each (900 − 48 − 8) / 2 = 422.
    return std::max(0, (width - padding - (columns - 1) * gap) / columns);
}

int NetworkDetailsLayout::columns(int width)
{
    return ColumnLayout::columns(width, 200, 2, 4);
}

int SettingsLayout::columns(int width)
{
    return ColumnLayout::columns(width, 400, 1, 2);
}

int SettingsLayout::cardWidth(int width)
{
    return ColumnLayout::cellWidth(width, kPadding, kGap, columns(width));
}

int HomeLayout::columns(int width)
{
    return ColumnLayout::columns(width - kPadding, 412, 1, 2);
}

int HomeLayout::cardWidth(int width)
{
    return ColumnLayout::cellWidth(width, kPadding, kSpacing, columns(width));
}

int SummaryLayout::columns(int width)
{
    return ColumnLayout::columns(width, 192, 1, 4);
}

int SummaryLayout::cardWidth(int width)
{
    return ColumnLayout::cellWidth(width, 0, kSpacing, columns(width));
}
