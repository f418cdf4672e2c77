#pragma once

// How many columns of cells fit a width, and how wide each cell then is. Widths are logical pixels.
namespace ColumnLayout {

// `width` divided by `cellWidth`, rounded down, held between `minColumns` and `maxColumns`.
int columns(int width, int cellWidth, int minColumns, int maxColumns);

// The width of one of `columns` cells when `padding` (both sides together) and a `gap` between
// neighbours are taken from `width`; never below 0.
int cellWidth(int width, int padding, int gap, int columns);

} // namespace ColumnLayout

// The network details grid: a column per 200 px, between 2 and 4.
namespace NetworkDetailsLayout {
inline constexpr int kWideBreakpoint = 900;
int columns(int width);
} // namespace NetworkDetailsLayout

// The settings cards: a column per 400 px, one or two, 24 px padding each side and 8 px between.
namespace SettingsLayout {
inline constexpr int kPadding = 48;
inline constexpr int kGap = 8;
int columns(int width);
int cardWidth(int width);
} // namespace SettingsLayout

// The dashboard's cards: a column per 412 px after 20 px of padding on either side, one or two,
// 12 px between them (two columns from 864 px).
namespace HomeLayout {
inline constexpr int kPadding = 40;
inline constexpr int kSpacing = 12;
int columns(int width);
int cardWidth(int width);
} // namespace HomeLayout

// The dashboard's four summary figures: a column per 192 px, one to four, 12 px between them.
namespace SummaryLayout {
inline constexpr int kSpacing = 12;
int columns(int width);
int cardWidth(int width);
} // namespace SummaryLayout
