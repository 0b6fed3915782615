#pragma once
// Limits that every decoder checks before it allocates. A picture beyond
// them is refused as "too large"; nothing bigger is ever allocated for it.

#include <cstddef>
#include <cstdint>

namespace tavrin::limits {

// Largest picture file the tool reads into memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;  // 256 MiB

// Largest width or height of any decoded picture or GIF logical screen.
inline constexpr std::uint32_t kMaxSide = 16384;

// Largest number of pixels of one decoded frame (64 Mi = 16384 x 4096).
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{64} << 20;

// Most images read from one GIF; images past this are ignored.
inline constexpr std::size_t kMaxGifFrames = 4096;

// Most bytes of decoded frames that one GIF may hold in memory at once.
inline constexpr std::uint64_t kMaxGifDecodedBytes = std::uint64_t{1} << 30;  // 1 GiB

// True when a width x height picture is within the limits above.
constexpr bool SizeWithinLimits(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

}  // namespace tavrin::limits
