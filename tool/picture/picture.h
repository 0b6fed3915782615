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

// A colour: a background, a button face, what a mask is drawn over.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A raster someone else owns: width x height pixels of `channels` bytes
// each, rows from the top, no padding. Three channels are blue, green, red;
// four add a transparency byte. Nothing here promises that the sizes agree:
// each function that takes a view says what it does when they do not.
struct ImageView {
  std::span<const std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  int channels = 3;
};

// The same for a raster to draw into.
struct MutableImageView {
  std::span<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  int channels = 3;

  // NOLINTNEXTLINE: implicit on purpose, a raster to draw into can be read
  operator ImageView() const { return {pixels, width, height, channels}; }
};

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
  // The colour pixels, without the mask.
  ImageView view() const { return {bgr, width, height, 3}; }
};

// The top-left keep_width x keep_height pixels of a picture (all of it when
// smaller), exactly as the whole decode gives them, and its whole size.
struct TopLeftPicture {
  Picture picture;  // at most keep_width x keep_height
  int full_width = 0;
  int full_height = 0;
};

// What a picture's header says: its format and size.
struct PictureSize {
  PictureFormat format = PictureFormat::kBmp;
  int width = 0;
  int height = 0;
};

// Takes a picture's rows one at a time, top first, as a decoder makes them:
// what a caller gives a decoder when it needs each row only once (the
// resize pane folds them into its 100 x 100 average), so the decoder need
// not hold the whole picture.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The picture's size, told once before the first row.
  virtual void Begin(int width, int height) = 0;
  // The next row: width pixels of blue, green, red.
  virtual void Row(std::span<const std::uint8_t> bgr) = 0;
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
