// write-web-icons FOLDER: run while the page is built. Draws the home screen
// icons of the page (icon-200.png, icon-400.png) from the window's own icon.
// The icon's art is 200 x 200: the icons are it as drawn and doubled pixel
// for pixel, which show it sharp and cost far fewer bytes than sizes that
// blend neighbouring pixels.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"

namespace {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& bgr, int side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_BGR;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, bgr.data(), side * 3, nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write-web-icons FOLDER\n", stderr);
    return 2;
  }
  auto icon = tavrin::DecodePicture(tavrin::WindowIcon());
  if (!icon) {
    std::fputs("write-web-icons: the window's icon does not decode\n", stderr);
    return 1;
  }
  tavrin::FlattenMaskInPlace(*icon, tavrin::Rgb{0, 0, 0});
  for (int side : {200, 400}) {
    const auto pixels = tavrin::Stretch(icon->view(), side, side, tavrin::Resampling::kAverage);
    const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(side) + ".png";
    if (pixels.empty() || !WritePng(path, pixels, side)) {
      std::fprintf(stderr, "write-web-icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
