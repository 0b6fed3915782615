// The update bundle's check on any bytes: libarchive's tar and xz readers
// and our entry rules.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/update_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)tavrin::CheckBundleBytes(std::span<const std::uint8_t>(data, size));
  return 0;
}
