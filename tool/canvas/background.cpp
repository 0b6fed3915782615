#include "tool/canvas/background.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

#include "tool/canvas/geometry.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/orientation.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"
#include "tool/picture/square_crop.h"

namespace tavrin {
namespace {

Rgb FillColour(const BackgroundSettings& settings) {
  if (settings.back_color == kButtonFace) return settings.button_face;
  const Colour c = settings.back_color;
  return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
          static_cast<std::uint8_t>(c >> 16)};
}

// A stretched background picture is folded into the raster row by row as
// it is decoded (a large photo is never held whole); the result is exactly
// the stretch of the whole decoded picture.
class StretchRows final : public RowSink {
 public:
  StretchRows(int width, int height, Resampling mode)
      : width_(width), height_(height), mode_(mode) {}
  void Begin(int width, int height) override {
    stretcher_.emplace(width, height, 3, width_, height_, mode_);
  }
  void Row(std::span<const std::uint8_t> bgr) override {
    if (stretcher_) stretcher_->AddRow(bgr);
  }
  bool complete() const { return stretcher_ && stretcher_->complete(); }
  std::vector<std::uint8_t> TakeImage() { return stretcher_->TakeImage(); }

 private:
  int width_;
  int height_;
  Resampling mode_;
  std::optional<RowStretcher> stretcher_;
};

bool Usable(const Decoded<Picture>& decoded) {
  return decoded && decoded->width > 0 && decoded->height > 0 &&
         decoded->bgr.size() == static_cast<std::size_t>(decoded->width) *
                                    static_cast<std::size_t>(decoded->height) * 3;
}

// Copies of the unscaled picture with their top-left corners at
// (x0 + i*pw, y0 + j*ph), cut to the drawing area: one copy for top-left and
// centred, as many as fit for tiled.
void LayCopies(const Picture& picture, int mode, int width, int height,
               std::vector<std::uint8_t>& raster) {
  const int pw = picture.width;
  const int ph = picture.height;
  const auto w = static_cast<std::size_t>(width);
  const Rect bounds{0, 0, width, height};
  const bool tiled = mode == 3;
  const int x0 = mode == 2 ? (width - pw) / 2 : 0;
  const int y0 = mode == 2 ? (height - ph) / 2 : 0;
  for (int ty = y0; ty < height; ty += ph) {
    for (int tx = x0; tx < width; tx += pw) {
      const Rect copy = Intersect({tx, ty, pw, ph}, bounds);
      for (int y = copy.top; y < copy.top + copy.height; ++y) {
        const std::uint8_t* src =
            picture.bgr.data() + (static_cast<std::size_t>(y - ty) * static_cast<std::size_t>(pw) +
                                  static_cast<std::size_t>(copy.left - tx)) *
                                     3;
        std::uint8_t* dst =
            raster.data() +
            (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(copy.left)) * 3;
        std::memcpy(dst, src, static_cast<std::size_t>(copy.width) * 3);
      }
      if (!tiled) break;
    }
    if (!tiled) break;
  }
}

}  // namespace

std::vector<std::uint8_t> DrawBackground(int width, int height,
                                         const BackgroundSettings& settings) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> raster(w * h * 3, 0);
  const Rgb fill = FillColour(settings);
  for (std::size_t i = 0; i < w * h; ++i) {
    raster[i * 3] = fill.b;
    raster[i * 3 + 1] = fill.g;
    raster[i * 3 + 2] = fill.r;
  }

  // The background picture is read by DecodePicture alone: PNG and
  // anything else it refuses leave the plain colour. Icons and cursors are
  // drawn onto white.
  if (settings.pic.empty() || w == 0 || h == 0) return raster;
  const Orientation orientation =
      settings.upright ? PictureOrientation(settings.pic) : Orientation::kAsStored;
  if (settings.pic_draw_mode == 1 && orientation != Orientation::kAsStored) {
    // The upright stretch made from the stored rows: no turned copy.
    UprightStretcher stretched(orientation, std::nullopt, width, height, settings.resampling);
    if (!DecodePictureRows(settings.pic, stretched, Rgb{255, 255, 255}) || !stretched.complete()) {
      return raster;
    }
    return stretched.TakeImage();
  }
  if (settings.pic_draw_mode == 1) {
    StretchRows stretched(width, height, settings.resampling);
    if (!DecodePictureRows(settings.pic, stretched, Rgb{255, 255, 255}) || !stretched.complete()) {
      return raster;
    }
    return stretched.TakeImage();
  }
  Decoded<Picture> decoded = DecodePicture(settings.pic);
  if (!Usable(decoded)) return raster;
  Picture& picture = *decoded;
  FlattenMaskInPlace(picture, Rgb{255, 255, 255});
  if (orientation != Orientation::kAsStored) TurnUpright(picture, orientation);
  LayCopies(picture, settings.pic_draw_mode, width, height, raster);
  return raster;
}

}  // namespace tavrin
