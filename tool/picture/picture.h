#pragma once
// The decoded-picture types shared by the decoders, the canvas and the
// picture box.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tavrin {

// Picture bytes: the whole content of a picture file. Empty means no picture.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

enum class PictureFormat : std::uint8_t { kBmp, kJpeg, kIcon, kCursor, kGif, kPcx };
const char* FormatName(PictureFormat format);

// What DecodePicture gives: 24-bit colour, rows from the top, each pixel
// blue, green, red. Icons and cursors also carry their mask.
struct Picture {
  PictureFormat format = PictureFormat::kBmp;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;   // width * height * 3
  std::vector<std::uint8_t> mask;  // icons and cursors: width * height, 1 = transparent; else empty

  bool HasMask() const { return !mask.empty(); }
};

// What a picture's header says: its format and size.
struct PictureSize {
  PictureFormat format = PictureFormat::kBmp;
  int width = 0;
  int height = 0;
};

// One frame of the canvas's picture objects: rows from the top, each pixel
// blue, green, red and a transparency byte (0 opaque ... 255 fully clear).
struct Frame {
  int delay_ms = 0;
  std::vector<std::uint8_t> bgrt;  // width * height * 4
};

// A still picture with transparency: one frame and its size (what a PNG
// decodes to).
struct FramePicture {
  int width = 0;
  int height = 0;
  Frame frame;
};

// Why a decode gave nothing. The text is for developers and the command
// line; the windows never show it.
enum class DecodeError : std::uint8_t {
  kNone,
  kTooShort,       // fewer bytes than any format needs
  kUnknownFormat,  // the first bytes match no format we read
  kTruncated,      // the data ends before the picture does
  kUnsupported,    // a variant we do not read (compression, depth, ...)
  kCorrupt,        // the data contradicts itself
  kTooLarge,       // beyond the limits of limits.h
};
const char* DecodeErrorText(DecodeError error);

// A decoded value, or the reason there is none. A failed decode stays
// failed: there is no partial picture.
template <class T>
class [[nodiscard]] Decoded {
 public:
  Decoded(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Decoded(DecodeError error) : error_(error) {}   // NOLINT: implicit on purpose

  explicit operator bool() const { return value_.has_value(); }
  bool has_value() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  DecodeError error() const { return value_ ? DecodeError::kNone : error_; }

 private:
  std::optional<T> value_;
  DecodeError error_ = DecodeError::kNone;
};

}  // namespace tavrin
