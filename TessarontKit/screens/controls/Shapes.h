// Shapes: the corner radii of the screens' rounded rectangles and the width of the border drawn
// inside them (in points). Widgets take their corners from here and never spell a radius.
#pragma once

namespace tessaront::Radius {

// The focus ring around a text link or an icon button.
inline constexpr double tight = 4;
// Chips, badges, small buttons, the segments of a segmented control.
inline constexpr double small = 6;
// A suggestion's icon in the add-connection sheet.
inline constexpr double icon = 7;
// Regular buttons, text fields, menus, list rows, the segmented control's frame.
inline constexpr double control = 8;
// Cards and the boxes on them.
inline constexpr double card = 10;
// The larger cards of a page (a journal day, a summary's metric) and explanation boxes.
inline constexpr double panel = 12;
// A connection's tool group and the runner's card.
inline constexpr double group = 14;

// The radius that rounds a shape of height into a capsule.
constexpr double capsule(double height) { return height / 2; }

}

namespace tessaront::Border {

// The line drawn inside a shape's edge; content inside a bordered box keeps clear of it.
inline constexpr int width = 1;

}
