// The canvas's PNG decoding (libpng from memory) on any bytes after a PNG
// signature.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tool/picture/object_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> bytes;
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    bytes.assign(kSignature, kSignature + sizeof kSignature);
  }
  bytes.insert(bytes.end(), data, data + size);

  auto picture = DecodeObjectPicture(bytes);
  if (picture) {
    const auto pixels =
        static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height);
    if (picture->frame_count != 1 || picture->first.bgrt.size() != pixels * 4) __builtin_trap();
  }
  return 0;
}
