#include "tool/picture/gif_object.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "tool/picture/gif.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kFullyClear = 255;

int Kept(int keep, int whole) { return std::clamp(keep, 1, std::max(whole, 1)); }

// One image of a GIF on its own logical screen, cleared to fully clear
// pixels; the image's transparent colour leaves them clear. Only the
// screen's top-left width x height pixels are drawn: drawing clips the
// image to that raster as it clips it to the screen.
Decoded<Frame> GifFrame(ByteView bytes, const GifFile& gif, std::size_t index, int width,
                        int height) {
  const GifImage& image = gif.images[index];
  auto indices = DecodeGifIndices(bytes, image);
  if (!indices) return indices.error();

  Frame frame;
  frame.delay_ms = image.delay_cs * 10;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  frame.bgrt.assign(pixels * 4, 0);
  for (std::size_t p = 0; p < pixels; ++p) frame.bgrt[p * 4 + 3] = kFullyClear;
  DrawGifImage(bytes, image, *indices, {frame.bgrt, width, height, 4});
  return frame;
}

// The bytes and the structure, read once, for the frames after the first.
class GifLaterFrames final : public LaterFrames {
 public:
  GifLaterFrames(ByteView bytes, GifFile gif)
      : bytes_(bytes.begin(), bytes.end()), gif_(std::move(gif)) {}

  std::optional<Frame> FrameAt(std::size_t index) const override {
    if (index >= gif_.images.size()) return std::nullopt;
    auto frame = GifFrame(bytes_, gif_, index, gif_.screen_width, gif_.screen_height);
    if (!frame) return std::nullopt;
    return std::move(*frame);
  }

 private:
  Bytes bytes_;
  GifFile gif_;
};

}  // namespace

Decoded<ObjectPicture> DecodeGifObject(ByteView bytes, int keep_width, int keep_height) {
  auto gif = ParseGif(bytes);
  if (!gif) return gif.error();

  ObjectPicture picture;
  picture.width = gif->screen_width;
  picture.height = gif->screen_height;
  picture.kept_width = Kept(keep_width, picture.width);
  picture.kept_height = Kept(keep_height, picture.height);
  auto first = GifFrame(bytes, *gif, 0, picture.kept_width, picture.kept_height);
  if (!first) return first.error();
  picture.first = std::move(*first);
  const std::uint64_t frame_bytes = std::uint64_t{4} * static_cast<std::uint64_t>(picture.width) *
                                    static_cast<std::uint64_t>(picture.height);
  picture.frame_count = static_cast<std::size_t>(std::min<std::uint64_t>(
      gif->images.size(), std::max<std::uint64_t>(1, limits::kMaxGifDecodedBytes / frame_bytes)));
  if (picture.frame_count > 1)
    picture.later = std::make_shared<const GifLaterFrames>(bytes, std::move(*gif));
  return picture;
}

}  // namespace tavrin
