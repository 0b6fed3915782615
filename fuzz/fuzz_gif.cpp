// GIF structure, LZW, drawing and the canvas's GIF frames on any bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tool/picture/gif.h"
#include "tool/picture/object_picture.h"

namespace {

// Screens and images above this are still parsed but not decoded here:
// they only slow the fuzzer down, and the tests cover the largest ones.
constexpr std::size_t kMaxDrawnPixels = std::size_t{1} << 18;
constexpr std::size_t kMaxImagesDrawn = 64;

std::size_t Pixels(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  const ByteView bytes(data, size);
  auto gif = ParseGif(bytes);
  if (!gif) return 0;
  const std::size_t screen_pixels = Pixels(gif->screen_width, gif->screen_height);
  if (screen_pixels > kMaxDrawnPixels) return 0;
  auto small = [&](std::size_t i) {
    return i < gif->images.size() &&
           Pixels(gif->images[i].width, gif->images[i].height) <= kMaxDrawnPixels;
  };

  // One scratch for every image, as the player keeps it: whatever an earlier
  // image left in it must never show in a later one.
  GifScratch scratch;
  std::vector<std::uint8_t> screen(screen_pixels * 3, 255);
  for (std::size_t i = 0; i < gif->images.size() && i < kMaxImagesDrawn; ++i) {
    const GifImage& image = gif->images[i];
    if (!small(i)) continue;
    auto indices = DecodeGifIndices(bytes, image);
    auto reused = DecodeGifIndicesInto(bytes, image, scratch);
    if (indices.has_value() != reused.has_value()) __builtin_trap();
    if (!indices) continue;
    if (indices->size() != Pixels(image.width, image.height)) __builtin_trap();
    if (!std::equal(indices->begin(), indices->end(), reused->begin(), reused->end()))
      __builtin_trap();
    DrawGifImage(bytes, image, *indices, {screen, gif->screen_width, gif->screen_height, 3});
  }

  if (!small(0)) return 0;
  auto picture = DecodeGif(bytes);
  if (picture && picture->bgr.size() != screen_pixels * 3) __builtin_trap();

  auto object = DecodeObjectPicture(bytes);
  if (object) {
    for (std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                              object->frame_count - 1, object->frame_count}) {
      if (index < object->frame_count && !small(index)) continue;
      auto frame = ObjectFrame(*object, index);
      if (frame && frame->bgrt.size() != screen_pixels * 4) __builtin_trap();
    }
  }
  return 0;
}
