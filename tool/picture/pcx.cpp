#include "tool/picture/pcx.h"

#include <algorithm>
#include <cstring>

#include "tool/picture/byte_reader.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kEncodingRunLength = 1;
constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr std::size_t kPaletteSize = 768;  // 256 x red, green, blue

struct PcxHeader {
  std::uint8_t version = 0;
  std::uint8_t encoding = 0;
  std::uint8_t bits_per_pixel = 0;
  std::uint16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::uint8_t planes = 0;
  std::uint16_t bytes_per_line = 0;
};

PcxHeader ReadHeader(ByteReader& r) {
  PcxHeader h;
  r.U8();  // manufacturer, checked by the caller
  h.version = r.U8();
  h.encoding = r.U8();
  h.bits_per_pixel = r.U8();
  h.x_min = r.U16();
  h.y_min = r.U16();
  h.x_max = r.U16();
  h.y_max = r.U16();
  r.Skip(4);   // resolution
  r.Skip(48);  // 16-colour palette, used by neither kind we read
  r.U8();      // reserved
  h.planes = r.U8();
  h.bytes_per_line = r.U16();
  return h;
}

// Run-length data: a byte with both top bits set repeats the next byte
// (low six bits) times; any other byte stands for itself. Some writers let
// a run carry on into the next line, so the run state lives across lines.
class RunLengthReader {
 public:
  explicit RunLengthReader(ByteView data) : data_(data) {}

  // Fills `line` completely; false when the data ends first.
  bool ReadLine(std::uint8_t* line, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
      if (run_ == 0) {
        if (pos_ >= data_.size()) return false;
        const std::uint8_t b = data_[pos_++];
        if ((b & 0xC0) == 0xC0) {
          if (pos_ >= data_.size()) return false;
          run_ = b & 0x3Fu;
          value_ = data_[pos_++];
          continue;
        }
        run_ = 1;
        value_ = b;
      }
      const std::size_t n = std::min(run_, size - filled);
      std::memset(line + filled, value_, n);
      filled += n;
      run_ -= n;
    }
    return true;
  }

 private:
  ByteView data_;
  std::size_t pos_ = 0;
  std::size_t run_ = 0;
  std::uint8_t value_ = 0;
};

// The header with everything in it checked: the kind of picture, its
// sides within the limits, lines that hold the whole width.
struct PcxLayout {
  PcxHeader header;
  bool paletted = false;  // 8 bits a pixel and a 256-colour table at the end; else black and white
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// kNone when `layout` holds a header we read.
DecodeError ReadLayout(ByteView bytes, PcxLayout& layout) {
  if (!SniffPcx(bytes)) return DecodeError::kUnknownFormat;
  if (bytes.size() <= kHeaderSize) return DecodeError::kTooShort;
  ByteReader r(bytes);
  layout.header = ReadHeader(r);
  const PcxHeader& h = layout.header;
  if (!r.ok()) return DecodeError::kTruncated;

  layout.paletted = h.version <= 5 && h.bits_per_pixel == 8;
  const bool black_and_white = h.version == 3 && h.bits_per_pixel == 1;
  if (h.encoding != kEncodingRunLength || h.planes != 1 || !(layout.paletted || black_and_white)) {
    return DecodeError::kUnsupported;
  }
  if (h.x_max < h.x_min || h.y_max < h.y_min) return DecodeError::kCorrupt;
  layout.width = std::uint32_t{h.x_max} - h.x_min + 1;
  layout.height = std::uint32_t{h.y_max} - h.y_min + 1;
  if (!limits::SizeWithinLimits(layout.width, layout.height)) return DecodeError::kTooLarge;
  // A line must hold the whole width; writers may pad it beyond.
  const std::size_t needed = layout.paletted ? layout.width : (layout.width + 7) / 8;
  if (h.bytes_per_line < needed) return DecodeError::kCorrupt;
  return DecodeError::kNone;
}

}  // namespace

bool SniffPcx(ByteView bytes) { return !bytes.empty() && bytes[0] == kManufacturer; }

Decoded<PictureSize> ProbePcx(ByteView bytes) {
  PcxLayout layout;
  if (const DecodeError error = ReadLayout(bytes, layout); error != DecodeError::kNone)
    return error;
  return PictureSize{PictureFormat::kPcx, static_cast<int>(layout.width),
                     static_cast<int>(layout.height)};
}

Decoded<Picture> DecodePcx(ByteView bytes) {
  PcxLayout layout;
  if (const DecodeError error = ReadLayout(bytes, layout); error != DecodeError::kNone)
    return error;
  const PcxHeader& h = layout.header;
  const bool paletted = layout.paletted;
  const std::uint32_t width = layout.width;
  const std::uint32_t height = layout.height;

  ByteView data = bytes.subspan(kHeaderSize);
  std::uint8_t palette[256 * 3];  // blue, green, red
  if (paletted) {
    if (data.size() < kPaletteSize + 1) return DecodeError::kTruncated;
    const ByteView tail = data.last(kPaletteSize + 1);
    if (tail[0] != kPaletteMarker) return DecodeError::kCorrupt;
    for (std::size_t i = 0; i < 256; ++i) {
      palette[3 * i] = tail[1 + 3 * i + 2];
      palette[3 * i + 1] = tail[1 + 3 * i + 1];
      palette[3 * i + 2] = tail[1 + 3 * i];
    }
    data = data.first(data.size() - kPaletteSize - 1);
  }

  // One byte of run-length data gives at most 63 bytes of lines: data too
  // short for the declared lines is refused before anything is allocated.
  if (data.size() * 63 < std::size_t{h.bytes_per_line} * height) return DecodeError::kTruncated;

  Picture picture;
  picture.format = PictureFormat::kPcx;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bgr.assign(std::size_t{width} * height * 3, 0);
  Bytes line(h.bytes_per_line);
  RunLengthReader rle(data);
  std::uint8_t* out = picture.bgr.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    if (!rle.ReadLine(line.data(), line.size())) return DecodeError::kTruncated;
    if (paletted) {
      for (std::uint32_t x = 0; x < width; ++x, out += 3)
        std::memcpy(out, &palette[3 * line[x]], 3);
    } else {
      for (std::uint32_t x = 0; x < width; ++x, out += 3) {
        const std::uint8_t v =
            (unsigned{line[x / 8]} >> (7 - x % 8)) & 1u ? 0xFF : 0x00;  // 1 is white
        std::memset(out, v, 3);
      }
    }
  }
  return picture;
}

}  // namespace tavrin
