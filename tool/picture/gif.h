#pragma once
// GIF reading with our own LZW decoder.
//
// ParseGif walks the block structure once without decoding any image, so a
// long animation costs little until its images are drawn one by one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/picture.h"

namespace tavrin {

struct GifImage {
  int left = 0;    // place on the logical screen
  int top = 0;
  int width = 0;   // may reach past the logical screen; drawing clips it
  int height = 0;
  bool interlaced = false;
  int delay_cs = 0;            // graphic control delay, hundredths of a second
  int disposal = 0;            // graphic control disposal method, 0..7
  int transparent_index = -1;  // -1: no transparent colour
  std::size_t palette_offset = 0;  // colour table used (local, else global)
  int palette_entries = 0;         // 0: no colour table at all
  std::size_t data_offset = 0;     // the LZW minimum code size byte
};

struct GifFile {
  int screen_width = 0;
  int screen_height = 0;
  std::vector<GifImage> images;  // at most limits::kMaxGifFrames
};

// The structure of a GIF: logical screen and every image, no pixels.
Decoded<GifFile> ParseGif(ByteView bytes);

// The palette indices of one image, width * height, rows from the top
// (interlaced images de-interlaced).
Decoded<std::vector<std::uint8_t>> DecodeGifIndices(ByteView bytes, const GifImage& image);

// The first image on its logical screen, as DecodePicture gives it.
Decoded<Picture> DecodeGif(ByteView bytes);

}  // namespace tavrin
