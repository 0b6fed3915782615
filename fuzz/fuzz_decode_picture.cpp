// Any bytes into DecodePicture: a picture or nothing, never a crash, a
// read out of bounds or an allocation past the limits. JPEG bytes also go
// through the scaled decoder the resize pane uses.
//
// The seeds in fuzz/corpus/decode_picture are small files of every kind,
// written with the fixture writers of tests/picture.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "picture/decode_picture.h"
#include "picture/jpeg.h"
#include "picture/limits.h"

namespace {

void CheckShape(const tavrin::Decoded<tavrin::Picture>& picture) {
  if (!picture) return;
  const auto w = static_cast<std::uint64_t>(picture->width);
  const auto h = static_cast<std::uint64_t>(picture->height);
  if (!tavrin::limits::SizeWithinLimits(w, h) || picture->bgr.size() != w * h * 3 ||
      (picture->HasMask() && picture->mask.size() != w * h)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrin::ByteView bytes(data, size);
  CheckShape(tavrin::DecodePicture(bytes));
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    CheckShape(tavrin::DecodeJpegScaled(bytes, 100, 100));
  }
  return 0;
}
