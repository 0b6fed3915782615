/*
 * Turns an icon file into an ARGB32 QImage. An undecodable file, or an image Qt cannot allocate,
 * gives a null image.
 */
#include "tool/gui/window_icon.h"

#include "tool/picture/decode_picture.h"

namespace tavrin {

QImage IconImage(ByteView icon_file) {
  const Decoded<Picture> picture = DecodePicture(icon_file);
  if (!picture) return {};
  QImage image(picture->width, picture->height, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  const std::uint8_t* bgr = picture->bgr.data();
  for (int y = 0; y < picture->height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture->width; ++x) {
      // Mask and colour data share this row-major pixel index, with colours at three bytes per
      // pixel.
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width) +
                            static_cast<std::size_t>(x);
      // A nonzero mask byte makes the pixel fully transparent; without a mask, every pixel is
      // opaque.
      const bool clear = picture->HasMask() && picture->mask[i] != 0;
      // The decoded bytes run blue, green, red, so qRgba takes them in reverse.
      line[x] = qRgba(bgr[i * 3 + 2], bgr[i * 3 + 1], bgr[i * 3], clear ? 0 : 255);
    }
  }
  return image;
}

}  // namespace tavrin
