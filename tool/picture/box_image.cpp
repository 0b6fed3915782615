#include "picture/box_image.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "picture/decode_picture.h"
#include "picture/jpeg.h"
#include "picture/snapshot_bmp.h"

namespace tavrin {
namespace {

bool IsGif(ByteView bytes) {
  static constexpr char kGif87[] = "GIF87a";
  static constexpr char kGif89[] = "GIF89a";
  return bytes.size() >= 6 && (std::memcmp(bytes.data(), kGif87, 6) == 0 ||
                               std::memcmp(bytes.data(), kGif89, 6) == 0);
}

constexpr std::size_t kBoxPixels = std::size_t{kBoxSide} * kBoxSide;

bool IsJpeg(ByteView bytes) { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

}  // namespace

BoxPicture::BoxPicture() : bytes_(std::make_shared<const Bytes>()) {}

BoxPicture::BoxPicture(ByteView bytes) : BoxPicture(Bytes(bytes.begin(), bytes.end())) {}

BoxPicture::BoxPicture(Bytes&& bytes) : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {
  Decode(*bytes_, bytes_);
}

BoxPicture BoxPicture::Borrowing(ByteView bytes) {
  BoxPicture picture;
  picture.Decode(bytes, nullptr);
  return picture;
}

void BoxPicture::Decode(ByteView bytes, const std::shared_ptr<const Bytes>& owner) {
  if (IsGif(bytes)) {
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
  Decoded<Picture> picture = bytes.size() < 6 ? Decoded<Picture>(DecodeError::kTooShort)
                             : IsJpeg(bytes)  ? DecodeJpegScaled(bytes, kBoxSide, kBoxSide)
                                              : DecodePicture(bytes);
  if (!picture) {
    error_ = picture.error();
    return;
  }
  kind_ = picture->HasMask() ? Kind::kMasked : Kind::kStill;
  picture_ = std::move(*picture);
}

std::vector<std::uint8_t> BoxPicture::BoxImage(std::uint8_t red, std::uint8_t green,
                                               std::uint8_t blue, Resampling mode) const {
  std::vector<std::uint8_t> image(kBoxPixels * 3);
  DrawBoxImage(red, green, blue, mode, image);
  return image;
}

void BoxPicture::DrawBoxImage(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                              Resampling mode, std::span<std::uint8_t> image) const {
  if (image.size() != kBoxPixels * 3) return;
  bool drawn = false;
  switch (kind_) {
    case Kind::kNone:
      break;
    case Kind::kStill:
    case Kind::kAnimation:
      drawn = player_ ? StretchInto(player_->Composition(), player_->width(), player_->height(), 3,
                                    kBoxSide, kBoxSide, mode, image)
                      : StretchInto(picture_.bgr, picture_.width, picture_.height, 3, kBoxSide,
                                    kBoxSide, mode, image);
      break;
    case Kind::kMasked: {
      // Laying the icon on the background first and stretching the result
      // gives a box pixel that straddles clear and opaque icon pixels their
      // area-weighted mix, which is what drawing through a stretched mask
      // shows; with nearest-pixel resampling each box pixel is either the
      // icon's or the background.
      const Picture flat = FlattenMask(picture_, red, green, blue);
      drawn = StretchInto(flat.bgr, flat.width, flat.height, 3, kBoxSide, kBoxSide, mode, image);
      break;
    }
  }
  // Every decoded picture is within the limits Stretch accepts; should one
  // ever not be, the box shows its background rather than garbage.
  if (drawn) return;
  for (std::size_t i = 0; i < kBoxPixels; ++i) {
    image[3 * i] = blue;
    image[3 * i + 1] = green;
    image[3 * i + 2] = red;
  }
}

}  // namespace tavrin
