#include "tool/picture/box_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "tool/picture/bmp.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/gif.h"
#include "tool/picture/icon.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/resample.h"
#include "tool/picture/pcx.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

constexpr std::size_t kBoxPixels = std::size_t{kBoxSide} * kBoxSide;

}  // namespace

BoxPicture::BoxPicture() : bytes_(std::make_shared<const Bytes>()) {}

BoxPicture::BoxPicture(ByteView bytes) : BoxPicture(Bytes(bytes.begin(), bytes.end())) {}

BoxPicture::BoxPicture(Bytes&& bytes) : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {
  Decode(*bytes_, bytes_);
}

BoxPicture::BoxPicture(std::shared_ptr<const Bytes> bytes)
    : bytes_(bytes ? std::move(bytes) : std::make_shared<const Bytes>()) {
  Decode(*bytes_, bytes_);
}

namespace {

constexpr std::size_t kQuickBytes = std::size_t{1} << 20;
constexpr std::uint64_t kQuickPixels = std::uint64_t{1} << 20;

std::uint64_t Le16(ByteView b, std::size_t at) { return b[at] | (std::uint64_t{b[at + 1]} << 8); }
std::uint64_t Be16(ByteView b, std::size_t at) { return (std::uint64_t{b[at]} << 8) | b[at + 1]; }

// The pixels a JPEG's frame header declares; 0 when there is none.
std::uint64_t JpegPixels(ByteView b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return 0;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) return at + 9 <= b.size() ? Be16(b, at + 5) * Be16(b, at + 7) : 0;
    if (marker == 0xDA) return 0;  // a scan before any frame
    at += 2 + static_cast<std::size_t>(Be16(b, at + 2));
  }
  return 0;
}

}  // namespace

bool QuickToDecode(ByteView b) {
  if (b.size() > kQuickBytes) return false;
  if (b.size() < 6) return true;
  std::uint64_t pixels = kQuickPixels + 1;
  if (SniffGif(b)) {
    const Decoded<GifFile> gif = ParseGif(b);
    if (!gif) return true;  // refused from its header
    const GifImage& first = gif->images.front();
    pixels = std::max(static_cast<std::uint64_t>(gif->screen_width) *
                          static_cast<std::uint64_t>(gif->screen_height),
                      static_cast<std::uint64_t>(first.width) * static_cast<std::uint64_t>(first.height));
  } else if (SniffJpeg(b)) {
    pixels = JpegPixels(b);
  } else if (SniffBmp(b)) {
    if (b.size() < 26) return true;
    const auto width = static_cast<std::int32_t>(Le16(b, 18) | (Le16(b, 20) << 16));
    const auto height = static_cast<std::int32_t>(Le16(b, 22) | (Le16(b, 24) << 16));
    pixels = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(width))) *
             static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
  } else if (SniffPcx(b)) {
    if (b.size() < 12) return true;
    const std::uint64_t width = Le16(b, 8) >= Le16(b, 4) ? Le16(b, 8) - Le16(b, 4) + 1 : 0;
    const std::uint64_t height = Le16(b, 10) >= Le16(b, 6) ? Le16(b, 10) - Le16(b, 6) + 1 : 0;
    pixels = width * height;
  } else if (SniffIcon(b)) {
    pixels = 256 * 256;  // an icon's images are at most 256 x 256 each
  } else {
    return true;  // no picture: nothing to decode
  }
  return pixels <= kQuickPixels;
}

BoxPicture BoxPicture::Borrowing(ByteView bytes) {
  BoxPicture picture;
  picture.Decode(bytes, nullptr);
  return picture;
}

namespace {

// The box's two stretches of a still picture, made together from its rows
// as they are decoded: which one shows depends on the display, and neither
// needs the whole picture at once.
class BoxStretches final : public RowSink {
 public:
  void Begin(int width, int height) override {
    average_.emplace(width, height, 3, kBoxSide, kBoxSide, Resampling::kAverage);
    nearest_.emplace(width, height, 3, kBoxSide, kBoxSide, Resampling::kNearest);
  }
  void Row(std::span<const std::uint8_t> bgr) override {
    if (!average_) return;
    average_->AddRow(bgr);
    nearest_->AddRow(bgr);
  }
  bool complete() const { return average_ && average_->complete() && nearest_->complete(); }
  std::vector<std::uint8_t> TakeAverage() { return average_->TakeImage(); }
  std::vector<std::uint8_t> TakeNearest() { return nearest_->TakeImage(); }

 private:
  std::optional<RowStretcher> average_;
  std::optional<RowStretcher> nearest_;
};

}  // namespace

void BoxPicture::Decode(ByteView bytes, const std::shared_ptr<const Bytes>& owner) {
  if (SniffGif(bytes)) {
    Decoded<GifPlayer> player = owner ? GifPlayer::Open(owner) : GifPlayer::OpenBorrowed(bytes);
    if (!player) {
      error_ = player.error();
      return;
    }
    kind_ = player->Animated() ? Kind::kAnimation : Kind::kStill;
    player_.emplace(std::move(*player));
    return;
  }
  // Fewer than 6 bytes are no picture in any format, JPEG included.
  if (bytes.size() < 6) {
    error_ = DecodeError::kTooShort;
    return;
  }
  if (SniffIcon(bytes)) {
    // Drawn through its mask over a background the caller names: kept whole
    // (an icon is at most 256 x 256).
    Decoded<Picture> picture = DecodePicture(bytes);
    if (!picture) {
      error_ = picture.error();
      return;
    }
    kind_ = picture->HasMask() ? Kind::kMasked : Kind::kStill;
    picture_ = std::move(*picture);
    return;
  }
  BoxStretches stretches;
  const Decoded<PictureSize> size = DecodePictureRows(bytes, stretches);
  if (!size) {
    error_ = size.error();
    return;
  }
  if (!stretches.complete()) {  // a size the stretch refuses: never within the limits
    error_ = DecodeError::kTooLarge;
    return;
  }
  kind_ = Kind::kStill;
  averaged_ = stretches.TakeAverage();
  nearest_ = stretches.TakeNearest();
}

std::vector<std::uint8_t> BoxPicture::BoxImage(Rgb background, Resampling mode) const {
  std::vector<std::uint8_t> image(kBoxPixels * 3);
  DrawBoxImage(background, mode, image);
  return image;
}

void BoxPicture::DrawBoxImage(Rgb background, Resampling mode,
                              std::span<std::uint8_t> image) const {
  if (image.size() != kBoxPixels * 3) return;
  const MutableImageView box{image, kBoxSide, kBoxSide, 3};
  bool drawn = false;
  switch (kind_) {
    case Kind::kNone:
      break;
    case Kind::kStill:
    case Kind::kAnimation:
      if (player_) {
        drawn = StretchInto({player_->composition(), player_->width(), player_->height()}, box, mode);
      } else {
        const std::vector<std::uint8_t>& shown = mode == Resampling::kNearest ? nearest_ : averaged_;
        drawn = shown.size() == image.size();
        if (drawn) std::memcpy(image.data(), shown.data(), shown.size());
      }
      break;
    case Kind::kMasked: {
      // Laying the icon on the background first and stretching the result
      // gives a box pixel that straddles clear and opaque icon pixels their
      // area-weighted mix, which is what drawing through a stretched mask
      // shows; with nearest-pixel resampling each box pixel is either the
      // icon's or the background.
      const Picture flat = FlattenMask(picture_, background);
      drawn = StretchInto(flat.view(), box, mode);
      break;
    }
  }
  // Every decoded picture is within the limits Stretch accepts; should one
  // ever not be, the box shows its background rather than garbage.
  if (drawn) return;
  for (std::size_t i = 0; i < kBoxPixels; ++i) {
    image[3 * i] = background.b;
    image[3 * i + 1] = background.g;
    image[3 * i + 2] = background.r;
  }
}

}  // namespace tavrin
