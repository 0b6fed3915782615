// GIF structure, LZW, drawing and the canvas's GIF frames on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/gif.h"
#include "picture/object_picture.h"

namespace {

// Screens above this are still parsed but not drawn here: drawing them only
// slows the fuzzer down, and the tests cover the largest screens.
constexpr std::size_t kMaxDrawnPixels = std::size_t{1} << 22;
constexpr std::size_t kMaxImagesDrawn = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  const ByteView bytes(data, size);
  auto gif = ParseGif(bytes);
  if (!gif) return 0;
  const auto screen_pixels = static_cast<std::size_t>(gif->screen_width) *
                             static_cast<std::size_t>(gif->screen_height);
  if (screen_pixels > kMaxDrawnPixels) return 0;

  std::vector<std::uint8_t> screen(screen_pixels * 3, 255);
  for (std::size_t i = 0; i < gif->images.size() && i < kMaxImagesDrawn; ++i) {
    const GifImage& image = gif->images[i];
    auto indices = DecodeGifIndices(bytes, image);
    if (!indices) continue;
    if (indices->size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
      __builtin_trap();
    }
    DrawGifImage(bytes, image, *indices, screen, gif->screen_width, gif->screen_height);
  }

  auto picture = DecodeGif(bytes);
  if (picture && picture->bgr.size() != screen_pixels * 3) __builtin_trap();

  auto object = DecodeObjectPicture(bytes);
  if (object) {
    for (std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{2}, object->frame_count - 1,
                              object->frame_count}) {
      auto frame = ObjectFrame(*object, index);
      if (frame && frame->bgrt.size() != screen_pixels * 4) __builtin_trap();
    }
  }
  return 0;
}
