/*
 * Decodes picture bytes into an ObjectPicture whose first frame holds four bytes per pixel (three
 * colour bytes, then kOpaque), cut to its top-left kept part. DecodeObjectPicture picks a path
 * from the format table entry: the format's own object decoder, a whole-frame decoder followed by
 * KeepTopLeft, or DecodePictureTopLeft through DecodeOpaqueObject. DecodeUprightObjectPicture
 * sends pictures whose orientation is not kAsStored through PartRows instead. PartRows collects
 * only the stored rectangle under the upright kept part as rows stream in, and only that rectangle
 * is turned. ObjectFrame serves index 0 from the held first frame and later indices from the
 * shared LaterFrames.
 */
#include "tool/picture/object_picture.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"
#include "tool/picture/orientation.h"
#include "tool/picture/picture_formats.h"

namespace tavrin {
namespace {

// Every pixel these paths make gets this value as its fourth byte.
constexpr std::uint8_t kOpaque = 0;

// Clamps a keep request to 1..whole, and still gives 1 when whole is zero or less. Example: keep 1
// << 30 with whole 640 gives 640, and keep 0 gives 1.
int Kept(int keep, int whole) { return std::clamp(keep, 1, std::max(whole, 1)); }

// DecodePicture's other formats, only as far as they are kept (a JPEG makes
// no other pixels): one opaque frame. An icon or a cursor is drawn over
// white first, so its transparent pixels are white.
Decoded<ObjectPicture> DecodeOpaqueObject(ByteView bytes, int keep_width, int keep_height) {
  ObjectPicture picture;
  auto decoded = DecodePictureTopLeft(bytes, keep_width, keep_height);
  if (!decoded) return decoded.error();
  picture.width = decoded->full_width;
  picture.height = decoded->full_height;
  const Picture& source = decoded->picture;
  const std::size_t pixels =
      static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
  // The loop below indexes bgr and mask by the source's own size, so both buffers are checked
  // against it first. A mask, when present, needs one byte per pixel.
  if (source.width <= 0 || source.height <= 0 || source.bgr.size() != pixels * 3 ||
      (source.HasMask() && source.mask.size() != pixels)) {
    return DecodeError::kCorrupt;
  }
  // The source may already be cropped by DecodePictureTopLeft, so the clamp is against its size
  // rather than full_width and full_height.
  picture.kept_width = Kept(keep_width, source.width);
  picture.kept_height = Kept(keep_height, source.height);
  picture.first.bgrt.resize(static_cast<std::size_t>(picture.kept_width) *
                            static_cast<std::size_t>(picture.kept_height) * 4);
  std::uint8_t* to = picture.first.bgrt.data();
  for (int y = 0; y < picture.kept_height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width);
    for (int x = 0; x < picture.kept_width; ++x, to += 4) {
      const std::size_t p = row + static_cast<std::size_t>(x);
      // A nonzero mask byte marks a transparent pixel, which becomes white (255, 255, 255).
      if (source.HasMask() && source.mask[p] != 0) {
        to[0] = to[1] = to[2] = 255;
      } else {
        std::memcpy(to, source.bgr.data() + p * 3, 3);
      }
      to[3] = kOpaque;
    }
  }
  return picture;
}

// A frame held whole, cut to its top-left kept part.
void KeepTopLeft(ObjectPicture& picture, int keep_width, int keep_height) {
  picture.kept_width = Kept(keep_width, picture.width);
  picture.kept_height = Kept(keep_height, picture.height);
  // With nothing to cut, the frame stays as it is and no copy is made.
  if (picture.kept_width == picture.width && picture.kept_height == picture.height) return;
  const auto row_bytes = static_cast<std::size_t>(picture.kept_width) * 4;
  std::vector<std::uint8_t> kept(row_bytes * static_cast<std::size_t>(picture.kept_height));
  for (int y = 0; y < picture.kept_height; ++y) {
    // Each kept row is the first row_bytes of a source row whose stride is width * 4. Example:
    // width 100 and kept_width 40 copy 160 bytes from offset y * 400.
    std::memcpy(kept.data() + static_cast<std::size_t>(y) * row_bytes,
                picture.first.bgrt.data() +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 4,
                row_bytes);
  }
  picture.first.bgrt = std::move(kept);
}

Decoded<ObjectPicture> DecodeFrameObject(const PictureFormatEntry& format, ByteView bytes,
                                         int keep_width, int keep_height) {
  auto decoded = format.decode_frame(bytes);
  if (!decoded) return decoded.error();
  // KeepTopLeft reads rows at a stride of width * 4, so the frame must hold exactly width * height
  // * 4 bytes.
  if (decoded->frame.bgrt.size() !=
      static_cast<std::size_t>(decoded->width) * static_cast<std::size_t>(decoded->height) * 4) {
    return DecodeError::kCorrupt;
  }
  ObjectPicture picture;
  picture.width = decoded->width;
  picture.height = decoded->height;
  picture.first = std::move(decoded->frame);
  KeepTopLeft(picture, keep_width, keep_height);
  return picture;
}

// Gathers the stored rectangle `part` of a picture from its stored rows.
class PartRows final : public RowSink {
 public:
  PartRows(Orientation orientation, int keep_width, int keep_height)
      : orientation_(orientation), keep_width_(keep_width), keep_height_(keep_height) {}

  // The kept part is chosen in upright coordinates and then mapped back to the stored rectangle
  // that Row copies from. With a width or height of zero or less, part_ stays empty, so no row is
  // kept and complete() is false.
  void Begin(int width, int height) override {
    stored_width_ = width;
    stored_height_ = height;
    const PixelRect up = UprightRect(width, height, orientation_);
    upright_width_ = up.width;
    upright_height_ = up.height;
    if (width <= 0 || height <= 0) return;
    const PixelRect kept{0, 0, Kept(keep_width_, up.width), Kept(keep_height_, up.height)};
    part_ = StoredRect(kept, width, height, orientation_);
    pixels_.assign(
        static_cast<std::size_t>(part_.width) * static_cast<std::size_t>(part_.height) * 3, 0);
  }
  void Row(std::span<const std::uint8_t> bgr) override {
    // Every row advances next_row_, kept or not, so complete() can tell whether the decoder
    // delivered all stored rows.
    const int y = next_row_++;
    if (y < part_.y || y >= part_.y + part_.height || part_.width <= 0) return;
    // A row shorter than the stored width is skipped, which leaves rows_kept_ short and fails
    // complete().
    if (bgr.size() < static_cast<std::size_t>(stored_width_) * 3) return;
    const auto row_bytes = static_cast<std::size_t>(part_.width) * 3;
    std::memcpy(pixels_.data() + static_cast<std::size_t>(y - part_.y) * row_bytes,
                bgr.data() + static_cast<std::size_t>(part_.x) * 3, row_bytes);
    ++rows_kept_;
  }

  // True only when every stored row arrived and each row of the part was copied.
  bool complete() const {
    return part_.width > 0 && part_.height > 0 && next_row_ == stored_height_ &&
           rows_kept_ == part_.height;
  }
  int upright_width() const { return upright_width_; }
  int upright_height() const { return upright_height_; }
  ImageView part() const { return {pixels_, part_.width, part_.height, 3}; }

 private:
  Orientation orientation_;
  int keep_width_;
  int keep_height_;
  int stored_width_ = 0;
  int stored_height_ = 0;
  int upright_width_ = 0;
  int upright_height_ = 0;
  PixelRect part_;
  int next_row_ = 0;
  int rows_kept_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// A turned photo: the stored pixels under the upright top-left part, turned
// as one small picture (the turn of a rectangle is the rectangle of the
// turn), one opaque frame.
Decoded<ObjectPicture> DecodeTurnedObject(ByteView bytes, Orientation orientation, int keep_width,
                                          int keep_height) {
  PartRows rows(orientation, keep_width, keep_height);
  auto size = DecodePictureRows(bytes, rows);
  if (!size) return size.error();
  // A decode that reports success but skipped or shortened rows is still refused.
  if (!rows.complete()) return DecodeError::kCorrupt;
  const std::vector<std::uint8_t> turned = TurnImage(rows.part(), orientation);
  ObjectPicture picture;
  picture.width = rows.upright_width();
  picture.height = rows.upright_height();
  picture.kept_width = Kept(keep_width, picture.width);
  picture.kept_height = Kept(keep_height, picture.height);
  const std::size_t pixels =
      static_cast<std::size_t>(picture.kept_width) * static_cast<std::size_t>(picture.kept_height);
  if (turned.size() != pixels * 3) return DecodeError::kCorrupt;
  picture.first.bgrt.resize(pixels * 4);
  for (std::size_t p = 0; p < pixels; ++p) {
    std::memcpy(picture.first.bgrt.data() + p * 4, turned.data() + p * 3, 3);
    picture.first.bgrt[p * 4 + 3] = kOpaque;
  }
  return picture;
}

}  // namespace

Decoded<ObjectPicture> DecodeUprightObjectPicture(ByteView bytes, int keep_width, int keep_height) {
  // Any picture without a turn, including every non-JPEG, takes the unturned path.
  const Orientation orientation = PictureOrientation(bytes);
  if (orientation == Orientation::kAsStored)
    return DecodeObjectPicture(bytes, keep_width, keep_height);
  return DecodeTurnedObject(bytes, orientation, keep_width, keep_height);
}

Decoded<ObjectPicture> DecodeObjectPicture(ByteView bytes, int keep_width, int keep_height) {
  const PictureFormatEntry* format = FindPictureFormat(bytes);
  if (format == nullptr) return NoFormatError(bytes);
  if (format->decode_object != nullptr)
    return format->decode_object(bytes, keep_width, keep_height);
  if (format->decode_frame != nullptr)
    return DecodeFrameObject(*format, bytes, keep_width, keep_height);
  return DecodeOpaqueObject(bytes, keep_width, keep_height);
}

// Past frame_count, or past frame 0 with no LaterFrames, there is no frame.
std::optional<Frame> ObjectFrame(const ObjectPicture& picture, std::size_t index) {
  if (index >= picture.frame_count) return std::nullopt;
  if (index == 0) return picture.first;
  if (!picture.later) return std::nullopt;
  return picture.later->FrameAt(index);
}

}  // namespace tavrin
