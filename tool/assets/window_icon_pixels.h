#pragma once
// The window icon that the windowed programs carry, decoded from
// window.ico by the program's own decoder while the programs are built. It
// is plain pixels, so a program that shows the icon (Brannet) needs none of
// the picture decoders.

#include <cstdint>

namespace tavrin {

struct IconPixels {
  int width = 0;
  int height = 0;
  // Rows from the top, one 0xAARRGGBB word a pixel: alpha 0 where the
  // icon's mask makes the pixel transparent, else 255.
  const std::uint32_t* argb = nullptr;
};

IconPixels WindowIconPixels();

}  // namespace tavrin
