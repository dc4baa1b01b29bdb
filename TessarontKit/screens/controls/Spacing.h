// Spacing: the screens' spacing scale, the one table of the gaps between the items of a layout and
// the paddings inside a box (in points, which are logical pixels on screen), and the paddings that
// recur across the screens. A step is named by its size, so a layout reads as the design gives
// it; widgets take every gap and margin from here and never spell a number.
#pragma once

#include <QMargins>

namespace tessaront::Space {

inline constexpr int pt1 = 1;
inline constexpr int pt2 = 2;
inline constexpr int pt3 = 3;
inline constexpr int pt4 = 4;
inline constexpr int pt5 = 5;
inline constexpr int pt6 = 6;
inline constexpr int pt7 = 7;
inline constexpr int pt8 = 8;
inline constexpr int pt9 = 9;
inline constexpr int pt10 = 10;
inline constexpr int pt11 = 11;
inline constexpr int pt12 = 12;
inline constexpr int pt13 = 13;
inline constexpr int pt14 = 14;
inline constexpr int pt16 = 16;
inline constexpr int pt17 = 17;
inline constexpr int pt18 = 18;
inline constexpr int pt20 = 20;
inline constexpr int pt24 = 24;
inline constexpr int pt28 = 28;
inline constexpr int pt29 = 29;
inline constexpr int pt32 = 32;
inline constexpr int pt40 = 40;
inline constexpr int pt48 = 48;
inline constexpr int pt64 = 64;

}

namespace tessaront::Insets {

// The same padding on every side.
constexpr QMargins all(int side) { return {side, side, side, side}; }
// horizontal on the left and right, vertical at the top and bottom.
constexpr QMargins sides(int horizontal, int vertical) { return {horizontal, vertical, horizontal, vertical}; }

// A section's page: 40 at the sides, 28 above and below.
inline constexpr QMargins page = sides(Space::pt40, Space::pt28);
// A row of a card or list and a message box on a card: 16 at the sides, 12 above and below.
inline constexpr QMargins row = sides(Space::pt16, Space::pt12);
// A box of its own on a page (a sign-in card, a sheet's block): 24 on every side.
inline constexpr QMargins box = all(Space::pt24);

}
