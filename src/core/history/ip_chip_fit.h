#pragma once

#include <QList>

// How a one-line list of address chips fits its width: chips 4 px apart, walked in order; while
// more addresses follow, a chip fits only if the "+N" chip (`overflowWidth` wide) still fits after
// it; the last chip needs only its own room. Returns how many chips are shown; the rest go into
// the "+N" chip. A width too small for the first chip shows none.
int fittingChipCount(const QList<int> &chipWidths, int overflowWidth, int available);

// Where chips of these widths stand when wrapped into lines of `available` width, `gap` apart
// between chips and between lines: the x and line of each, and the number of lines. A chip
// wider than the line takes a line of its own.
struct ChipWrap
{
    QList<int> x;
    QList<int> line;
    int lines = 0;
};
ChipWrap wrapChips(const QList<int> &chipWidths, int available, int gap);

inline constexpr int kChipGap = 4;
