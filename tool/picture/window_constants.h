#pragma once
// What every front end of the tool draws alike, told once.

#include "tool/picture/picture.h"

namespace tavrin {

// The side of the window's two picture controls, the badge canvas and the
// picture box (neither has a border), and so of every snapshot they save.
inline constexpr int kControlSide = 100;

// The button-face colour of a stock desktop theme: what dremlin-cli and the
// page draw where a window asks the system for its own.
inline constexpr Rgb kStockButtonFace{240, 240, 240};

}  // namespace tavrin
