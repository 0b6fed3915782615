// The update bundle's check on any bytes. The first byte chooses how the
// rest goes in: odd, as it is (the xz reader's own checks); even, as tar
// bytes that this target compresses first, so that the tar reader and the
// entry rules see inputs that pass xz's checksums.

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "launcher/core/update_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if ((data[0] & 1) != 0) {
    (void)tavrin::CheckBundleBytes(rest);
    return 0;
  }
  std::vector<std::uint8_t> packed(lzma_stream_buffer_bound(rest.size()));
  std::size_t packed_size = 0;
  if (lzma_easy_buffer_encode(0, LZMA_CHECK_CRC32, nullptr, rest.data(), rest.size(), packed.data(),
                              &packed_size, packed.size()) != LZMA_OK) {
    return 0;
  }
  (void)tavrin::CheckBundleBytes(std::span<const std::uint8_t>(packed.data(), packed_size));
  return 0;
}
