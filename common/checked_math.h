#pragma once
// Checked size arithmetic for sizes read from files: nothing when the result
// does not fit, so `offset + size` and `width * height * channels` can never
// wrap around.

#include <cstddef>
#include <optional>

namespace tavrin {

inline std::optional<std::size_t> CheckedAdd(std::size_t a, std::size_t b) {
  std::size_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<std::size_t> CheckedMul(std::size_t a, std::size_t b) {
  std::size_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<std::size_t> CheckedMul(std::size_t a, std::size_t b, std::size_t c) {
  auto ab = CheckedMul(a, b);
  return ab ? CheckedMul(*ab, c) : std::nullopt;
}

}  // namespace tavrin
