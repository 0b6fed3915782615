#pragma once
// The background raster: the back colour, with the background picture laid
// over it top-left, stretched, centred or tiled.

#include <cstdint>
#include <vector>

#include "tool/canvas/cartoon_box.h"

namespace tavrin {

struct BackgroundSettings {
  Colour back_color = kButtonFace;
  Rgb button_face;  // what kButtonFace draws as
  ByteView pic;
  int pic_draw_mode = 1;  // 0 top-left, 1 stretched, 2 centred, 3 tiled
  Resampling resampling = Resampling::kAverage;
  // A photo turned upright as its camera tag says (the picture's upright
  // size is laid out); else as stored.
  bool upright = false;
};

// width x height pixels, rows from the top, blue, green, red. A picture that
// does not decode leaves the plain colour.
std::vector<std::uint8_t> DrawBackground(int width, int height, const BackgroundSettings& settings);

}  // namespace tavrin
