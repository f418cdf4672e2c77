/*
 * Lays out chips from their widths alone: how many fit one line before an overflow chip, and where
 * they land when wrapped.
 */
#include "ip_chip_fit.h"

int fittingChipCount(const QList<int> &chipWidths, int overflowWidth, int available)
{
    int used = 0;
    int shown = 0;
    for (int k = 0; k < chipWidths.size(); ++k) {
        const int end = used + chipWidths[k] + (k > 0 ? kChipGap : 0);
        const bool last = k == chipWidths.size() - 1;
        // e.g. widths [50,60], overflow 30, available 100: chip 0 ends at 50 and 50+4+30 fits;
        // chip 1 is last and ends at 114 > 100, so one chip is shown.
        const bool fits = last ? end <= available : end + kChipGap + overflowWidth <= available;
        if (!fits)
            break;
        used = end;
        shown = k + 1;
    }
    return shown;
}

ChipWrap wrapChips(const QList<int> &chipWidths, int available, int gap)
{
    ChipWrap wrap;
    int x = 0;
    int line = 0;
    for (int i = 0; i < chipWidths.size(); ++i) {
        if (x > 0 && x + chipWidths[i] > available) {
            ++line;
            x = 0;
        }
        wrap.x << x;
        wrap.line << line;
        x += chipWidths[i] + gap;
    }
    wrap.lines = chipWidths.isEmpty() ? 0 : line + 1;
    return wrap;
}
