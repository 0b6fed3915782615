// Any bytes into the reader of a JPEG's orientation tag: a value 1..8,
// never a crash or a read out of bounds. The bytes are read as they come,
// and also as the TIFF block of an Exif APP1 block of an otherwise empty
// JPEG (both byte orders' headers are among the seeds), so that mutations
// reach the directory reading straight away. Whatever orientation comes
// out, turning a small picture in place must give what turning it into a
// new raster gives.
//
// The seeds in fuzz/corpus/jpeg_exif are small files of our own: JPEG
// markers with Exif blocks in both byte orders, all eight values and some
// malformed ones.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tool/picture/decode_picture.h"
#include "tool/picture/jpeg_exif.h"
#include "tool/picture/orientation.h"

namespace {

void CheckValue(tavrin::Orientation orientation) {
  const auto value = static_cast<int>(orientation);
  if (value < 1 || value > 8) std::abort();
}

// A few pixels from the input, turned both ways.
void CheckTurn(std::span<const std::uint8_t> data, tavrin::Orientation orientation) {
  if (data.size() < 2) return;
  tavrin::Picture picture;
  picture.width = 1 + data[0] % 7;
  picture.height = 1 + data[1] % 5;
  const auto count = static_cast<std::size_t>(picture.width * picture.height);
  picture.bgr.resize(count * 3);
  for (std::size_t i = 0; i < picture.bgr.size(); ++i)
    picture.bgr[i] = data[i % data.size()] ^ static_cast<std::uint8_t>(i);
  const std::vector<std::uint8_t> turned = tavrin::TurnImage(picture.view(), orientation);
  const tavrin::PixelRect upright = tavrin::UprightRect(picture.width, picture.height, orientation);
  tavrin::TurnUpright(picture, orientation);
  if (turned != picture.bgr || picture.width != upright.width || picture.height != upright.height) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const tavrin::Orientation as_given = tavrin::ReadJpegOrientation(bytes);
  CheckValue(as_given);
  if (tavrin::PictureOrientation(bytes) != as_given && size >= 6) std::abort();

  if (size <= 0xFFFF - 8) {
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
    const std::size_t length = size + 8;
    jpeg.push_back(static_cast<std::uint8_t>(length >> 8));
    jpeg.push_back(static_cast<std::uint8_t>(length));
    for (const char c : {'E', 'x', 'i', 'f', '\0', '\0'})
      jpeg.push_back(static_cast<std::uint8_t>(c));
    jpeg.insert(jpeg.end(), bytes.begin(), bytes.end());
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
    const tavrin::Orientation wrapped = tavrin::ReadJpegOrientation(jpeg);
    CheckValue(wrapped);
    CheckTurn(bytes, wrapped);
  }
  CheckTurn(bytes, as_given);
  return 0;
}
