#include "tool/picture/box_image.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "tool/picture/decode_picture.h"
#include "tool/picture/picture_formats.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

constexpr std::size_t kBoxPixels = std::size_t{kBoxSide} * kBoxSide;

}  // namespace

BoxPicture::BoxPicture() : bytes_(std::make_shared<const Bytes>()) {}

BoxPicture::BoxPicture(ByteView bytes, BoxShape shape)
    : BoxPicture(Bytes(bytes.begin(), bytes.end()), shape) {}

BoxPicture::BoxPicture(Bytes&& bytes, BoxShape shape)
    : bytes_(std::make_shared<const Bytes>(std::move(bytes))), shape_(shape) {
  Decode(*bytes_, bytes_);
  shape_.also = nullptr;
}

BoxPicture::BoxPicture(std::shared_ptr<const Bytes> bytes, BoxShape shape)
    : bytes_(bytes ? std::move(bytes) : std::make_shared<const Bytes>()), shape_(shape) {
  Decode(*bytes_, bytes_);
  shape_.also = nullptr;
}

namespace {

constexpr std::size_t kQuickBytes = std::size_t{1} << 20;
constexpr std::uint64_t kQuickPixels = std::uint64_t{1} << 20;

std::uint64_t Pixels(int width, int height) {
  return static_cast<std::uint64_t>(std::max(width, 0)) *
         static_cast<std::uint64_t>(std::max(height, 0));
}

}  // namespace

bool QuickToDecode(ByteView b) {
  if (b.size() > kQuickBytes) return false;
  const PictureFormatEntry* format = FindPictureFormat(b);
  if (format == nullptr || format->probe == nullptr) return true;  // no picture: nothing to decode
  const Decoded<PictureSize> size = format->probe(b);
  if (!size) return true;  // refused from its header
  std::uint64_t pixels = Pixels(size->width, size->height);
  if (format->first_image_pixels != nullptr) {
    // The box decodes the first image whole, also where it reaches past
    // the probed size.
    const Decoded<std::uint64_t> first = format->first_image_pixels(b);
    if (!first) return true;
    pixels = std::max(pixels, *first);
  }
  return pixels <= kQuickPixels;
}

BoxPicture BoxPicture::Borrowing(ByteView bytes, BoxShape shape) {
  BoxPicture picture;
  picture.shape_ = shape;
  picture.Decode(bytes, nullptr);
  picture.shape_.also = nullptr;
  return picture;
}

namespace {

// The box's two stretches of a still picture, made together from its rows
// as they are decoded: which one shows depends on the display, and neither
// needs the whole picture at once. Each is of the picture as shown: upright
// or as stored, whole or its square.
class BoxStretches final : public RowSink {
 public:
  BoxStretches(Orientation orientation, std::optional<PixelRect> part, RowSink* also)
      : average_(orientation, part, kBoxSide, kBoxSide, Resampling::kAverage),
        nearest_(orientation, part, kBoxSide, kBoxSide, Resampling::kNearest),
        also_(also) {}
  void Begin(int width, int height) override {
    began_ = true;
    average_.Begin(width, height);
    nearest_.Begin(width, height);
    if (also_ != nullptr) also_->Begin(width, height);
  }
  void Row(std::span<const std::uint8_t> bgr) override {
    average_.Row(bgr);
    nearest_.Row(bgr);
    if (also_ != nullptr) also_->Row(bgr);
  }
  bool began() const { return began_; }
  bool ok() const { return average_.ok() && nearest_.ok(); }
  bool complete() const { return average_.complete() && nearest_.complete(); }
  int shown_width() const { return average_.upright_width(); }
  int shown_height() const { return average_.upright_height(); }
  std::vector<std::uint8_t> TakeAverage() { return average_.TakeImage(); }
  std::vector<std::uint8_t> TakeNearest() { return nearest_.TakeImage(); }

 private:
  bool began_ = false;
  UprightStretcher average_;
  UprightStretcher nearest_;
  RowSink* also_;
};

std::optional<PixelRect> PartOf(const std::optional<Square>& square) {
  if (!square) return std::nullopt;
  return PixelRect{square->x, square->y, square->side, square->side};
}

}  // namespace

void BoxPicture::Decode(ByteView bytes, const std::shared_ptr<const Bytes>& owner) {
  const PictureFormatEntry* format = FindPictureFormat(bytes);
  if (format == nullptr || format->decode == nullptr) {  // PNG too: not a picture of the box
    error_ = NoFormatError(bytes);
    return;
  }
  orientation_ = shape_.upright ? PictureOrientation(bytes) : Orientation::kAsStored;
  if (format->open_player != nullptr) {
    Decoded<GifPlayer> player = format->open_player(bytes, owner);
    if (!player) {
      error_ = player.error();
      return;
    }
    if (!TakeSize(player->width(), player->height())) return;
    kind_ = player->Animated() ? Kind::kAnimation : Kind::kStill;
    player_.emplace(std::move(*player));
    return;
  }
  if (format->masked) {
    // Drawn through its mask over a background the caller names: kept whole
    // (an icon is at most 256 x 256).
    Decoded<Picture> picture = DecodePicture(bytes);
    if (!picture) {
      error_ = picture.error();
      return;
    }
    if (!TakeSize(picture->width, picture->height)) return;
    kind_ = Kind::kMasked;  // a picture without mask is drawn through no mask
    picture_ = std::move(*picture);
    return;
  }
  BoxStretches stretches(orientation_, PartOf(shape_.square), shape_.also);
  const Decoded<PictureSize> size = DecodePictureRows(bytes, stretches);
  if (!size) {
    error_ = size.error();
    return;
  }
  if (!stretches.began() || !TakeSize(stretches.shown_width(), stretches.shown_height())) return;
  if (!stretches.complete()) {  // a size the stretch refuses: never within the limits
    error_ = DecodeError::kTooLarge;
    return;
  }
  kind_ = Kind::kStill;
  averaged_ = stretches.TakeAverage();
  nearest_ = stretches.TakeNearest();
}

bool BoxPicture::TakeSize(int width, int height) {
  shown_width_ = width;
  shown_height_ = height;
  if (!shape_.square || SquareInside(*shape_.square, width, height)) return true;
  square_outside_ = true;
  error_ = DecodeError::kNone;
  player_.reset();
  return false;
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
        const ImageView composition{player_->composition(), player_->width(), player_->height()};
        drawn = shape_.square ? StretchPartInto(composition, *PartOf(shape_.square), box, mode)
                              : StretchInto(composition, box, mode);
      } else {
        const std::vector<std::uint8_t>& shown =
            mode == Resampling::kNearest ? nearest_ : averaged_;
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
      drawn = shape_.square ? StretchPartInto(flat.view(), *PartOf(shape_.square), box, mode)
                            : StretchInto(flat.view(), box, mode);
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
