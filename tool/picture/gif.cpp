#include "tool/picture/gif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "common/checked_math.h"
#include "tool/picture/byte_reader.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kPlainTextLabel = 0x01;

// Colour-table flags of the screen and image descriptors.
constexpr std::uint8_t kColourTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;
constexpr std::uint8_t kTransparentFlag = 0x01;

constexpr int kMaxCodeBits = 12;
constexpr std::uint32_t kTableSize = 1u << kMaxCodeBits;

// Bytes of slack after the gathered code stream and after the output, so
// that the code reader and the string copier may load and store eight bytes
// at a time without looking at the end.
constexpr std::size_t kSlack = 8;

// Skips a chain of data sub-blocks up to and including its terminator.
bool SkipSubBlocks(ByteReader& reader) {
  for (;;) {
    std::uint8_t size = reader.U8();
    if (!reader.ok()) return false;
    if (size == 0) return true;
    if (!reader.Skip(size)) return false;
  }
}

struct GraphicControl {
  int delay_cs = 0;
  GifDisposal disposal = GifDisposal::kNone;
  int transparent_index = -1;
};

// Reads a graphic control extension after its label. Its first sub-block
// should hold exactly 4 bytes; a longer one is read for its first 4, a
// shorter one is ignored.
bool ReadGraphicControl(ByteReader& reader, GraphicControl& control) {
  std::uint8_t size = reader.U8();
  if (!reader.ok()) return false;
  if (size == 0) return true;
  std::size_t block_end = reader.pos() + size;
  if (size >= 4) {
    std::uint8_t flags = reader.U8();
    std::uint16_t delay = reader.U16();
    std::uint8_t transparent = reader.U8();
    control.disposal = static_cast<GifDisposal>((flags >> 2) & 7);
    control.delay_cs = delay;
    control.transparent_index = (flags & kTransparentFlag) ? transparent : -1;
  }
  return reader.Seek(block_end) && SkipSubBlocks(reader);
}

// Where a colour table lies in the data and how many entries it has.
struct ColourTablePlace {
  std::size_t offset = 0;
  int entries = 0;  // 0: no table
};

// The logical screen descriptor after the signature, and the global colour
// table that may follow it.
DecodeError ReadLogicalScreen(ByteReader& reader, GifFile& gif, ColourTablePlace& global) {
  gif.screen_width = reader.U16();
  gif.screen_height = reader.U16();
  const std::uint8_t flags = reader.U8();
  reader.U8();  // background colour index: the screen starts white or clear instead
  reader.U8();  // pixel aspect ratio: pixels are drawn square
  if (!reader.ok()) return DecodeError::kTruncated;
  if (gif.screen_width == 0 || gif.screen_height == 0) return DecodeError::kCorrupt;
  if (!limits::SizeWithinLimits(static_cast<std::uint64_t>(gif.screen_width),
                                static_cast<std::uint64_t>(gif.screen_height))) {
    return DecodeError::kTooLarge;
  }
  if (flags & kColourTableFlag) {
    global.entries = 2 << (flags & 7);
    global.offset = reader.pos();
    if (!reader.Skip(static_cast<std::size_t>(global.entries) * 3)) return DecodeError::kTruncated;
  }
  return DecodeError::kNone;
}

// An extension after its introducer. A graphic control is kept for the next
// image; plain text is a graphic of its own (never drawn here) and uses up
// the graphic control before it; the others are skipped. False when the
// extension is cut short.
bool ReadExtension(ByteReader& reader, GraphicControl& control) {
  const std::uint8_t label = reader.U8();
  const bool read =
      label == kGraphicControlLabel ? ReadGraphicControl(reader, control) : SkipSubBlocks(reader);
  if (!read || !reader.ok()) return false;
  if (label == kPlainTextLabel) control = GraphicControl{};
  return true;
}

// The image descriptor after its separator, the local colour table and the
// LZW minimum code size byte; the graphic control before it gives the
// image's delay, disposal and transparent colour. False when cut short.
bool ReadImageDescriptor(ByteReader& reader, const GraphicControl& control,
                         const ColourTablePlace& global, GifImage& image) {
  image.left = reader.U16();
  image.top = reader.U16();
  image.width = reader.U16();
  image.height = reader.U16();
  const std::uint8_t flags = reader.U8();
  image.interlaced = (flags & kInterlaceFlag) != 0;
  image.delay_cs = control.delay_cs;
  image.disposal = control.disposal;
  image.transparent_index = control.transparent_index;
  if (flags & kColourTableFlag) {
    image.palette_entries = 2 << (flags & 7);
    image.palette_offset = reader.pos();
    reader.Skip(static_cast<std::size_t>(image.palette_entries) * 3);
  } else {
    image.palette_entries = global.entries;
    image.palette_offset = global.offset;
  }
  image.data_offset = reader.pos();
  reader.U8();
  return reader.ok();
}

// Bytes that keep their memory from one image to the next. Growing does not
// clear them: the decoder writes every byte before it means anything.
class ReusedBytes {
 public:
  // At least `size` bytes; what they held is lost when the buffer grows.
  std::uint8_t* Reserve(std::size_t size) {
    if (size > size_) {
      // new T[n] without "()" leaves the bytes uninitialised, as
      // make_unique_for_overwrite would (which not every library has yet).
      bytes_.reset(new std::uint8_t[size]);
      size_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// The code stream of an image: its sub-blocks joined into `buffer`,
// followed by kSlack zero bytes (not part of the span returned). A
// stream cut short by the end of the data keeps what is there. The blocks
// are measured first so that the stream is copied once into memory of its
// final size.
std::span<const std::uint8_t> GatherSubBlocks(ByteReader reader, ReusedBytes& buffer) {
  ByteReader measure = reader;
  std::size_t length = 0;
  for (;;) {
    std::size_t size = measure.U8();
    if (!measure.ok() || size == 0) break;
    size = std::min(size, measure.remaining());
    measure.Skip(size);
    length += size;  // within the data's own size, so it cannot overflow
  }

  std::uint8_t* stream = buffer.Reserve(length + kSlack);
  std::size_t at = 0;
  while (at < length) {
    auto block = reader.Bytes(std::min<std::size_t>(reader.U8(), reader.remaining()));
    if (block.empty()) break;  // cannot happen: the same walk as above
    std::memcpy(stream + at, block.data(), block.size());
    at += block.size();
  }
  std::memset(stream + at, 0, kSlack);
  return {stream, at};
}

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;  // the project builds for little-endian machines only
}

// Copies `length` bytes from an earlier place of the output eight at a time.
// The source ends at or before `to`, so every byte that matters is read
// before anything overwrites it; the stores may run up to 7 bytes past
// `length` into output that is written later or into the slack.
inline void CopyString(std::uint8_t* to, const std::uint8_t* from, std::size_t length) {
  for (std::size_t i = 0; i < length; i += 8) {
    std::uint64_t v = Load64(from + i);
    std::memcpy(to + i, &v, sizeof v);
  }
}

// Variable-length-code LZW as GIF uses it: codes are read least significant
// bit first, the code width grows by one when the next free table entry
// reaches a power of two (up to 12 bits), and a full table stays as it is
// until the next clear code. A stream need not begin with a clear code.
//
// Every table entry is a string that already stands in the output, so an
// entry is kept as the place and length of that string and a code is decoded
// by copying it: no prefix chains to walk, nothing allocated per code.
//
// Decodes out_size pixels into `out` (which has kSlack bytes more). An
// image's data is whole when it yields every pixel; codes after the last
// pixel are not read. It is damaged when the stream or an end code comes
// before the last pixel (kTruncated) or a code refers to no table entry yet
// (kCorrupt). `stream` is followed by kSlack readable bytes.
DecodeError DecodeLzw(std::span<const std::uint8_t> stream, int min_code_size, std::uint8_t* out,
                      std::size_t out_size) {
  struct Entry {
    std::uint32_t place;
    std::uint32_t length;
  };
  std::array<Entry, kTableSize> table;

  const std::uint32_t clear_code = 1u << min_code_size;
  const std::uint32_t end_code = clear_code + 1;
  const std::uint64_t stream_bits = std::uint64_t{stream.size()} * 8;
  const std::uint8_t* data = stream.data();

  std::uint32_t next = clear_code + 2;
  int code_bits = min_code_size + 1;
  std::uint32_t code_mask = (1u << code_bits) - 1;
  std::uint64_t bit_pos = 0;

  bool have_previous = false;
  std::size_t previous_place = 0;
  std::uint32_t previous_length = 0;
  std::size_t pos = 0;

  while (pos < out_size) {
    if (bit_pos + static_cast<std::uint64_t>(code_bits) > stream_bits)
      return DecodeError::kTruncated;
    auto code =
        static_cast<std::uint32_t>(Load64(data + (bit_pos >> 3)) >> (bit_pos & 7)) & code_mask;
    bit_pos += static_cast<std::uint64_t>(code_bits);

    if (code == clear_code) {
      next = clear_code + 2;
      code_bits = min_code_size + 1;
      code_mask = (1u << code_bits) - 1;
      have_previous = false;
      continue;
    }
    if (code == end_code) return DecodeError::kTruncated;

    std::size_t room = out_size - pos;
    std::uint32_t length;
    if (code < clear_code) {
      out[pos] = static_cast<std::uint8_t>(code);
      length = 1;
    } else if (!have_previous) {
      return DecodeError::kCorrupt;  // a table code right after a clear: the table holds nothing
    } else if (code < next) {
      length = table[code].length;
      CopyString(out + pos, out + table[code].place, std::min<std::size_t>(length, room));
    } else if (code == next) {
      // The code being defined right now: the previous string and its own
      // first byte.
      length = previous_length + 1;
      CopyString(out + pos, out + previous_place, std::min<std::size_t>(previous_length, room));
      if (length <= room) out[pos + previous_length] = out[previous_place];
    } else {
      return DecodeError::kCorrupt;  // beyond the table
    }

    if (have_previous && next < kTableSize) {
      table[next] = {static_cast<std::uint32_t>(previous_place), previous_length + 1};
      ++next;
    }
    // Checked after every code, not only after a new entry: with a minimum
    // code size of 1 the first free entry (4) already needs 3 bits, and the
    // code after the first one must be read that wide.
    if (next == (1u << code_bits) && code_bits < kMaxCodeBits) {
      ++code_bits;
      code_mask = (1u << code_bits) - 1;
    }
    have_previous = true;
    previous_place = pos;
    previous_length = length;
    pos += std::min<std::size_t>(length, room);
  }
  return DecodeError::kNone;
}

// Rows of an interlaced image come in four passes: every 8th row from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
void Deinterlace(const std::uint8_t* passes, std::uint8_t* rows, std::size_t width,
                 std::size_t height) {
  static constexpr std::size_t kStart[] = {0, 4, 2, 1};
  static constexpr std::size_t kStep[] = {8, 8, 4, 2};
  const std::uint8_t* from = passes;
  for (int pass = 0; pass < 4; ++pass) {
    for (std::size_t y = kStart[pass]; y < height; y += kStep[pass]) {
      std::memcpy(rows + y * width, from, width);
      from += width;
    }
  }
}

// The colour of every index 0..255 as blue, green, red, 0. Indices beyond
// the table, and all of them when the table is missing or lies past the end
// of the data, are black.
std::array<std::uint32_t, 256> ColourTable(ByteView bytes, const GifImage& image) {
  std::array<std::uint32_t, 256> colours{};
  auto entries = static_cast<std::size_t>(std::clamp(image.palette_entries, 0, 256));
  auto end = CheckedAdd(image.palette_offset, entries * 3);
  if (!end || *end > bytes.size()) return colours;
  const std::uint8_t* rgb = bytes.data() + image.palette_offset;
  for (std::size_t i = 0; i < entries; ++i) {
    colours[i] = std::uint32_t{rgb[3 * i + 2]} | (std::uint32_t{rgb[3 * i + 1]} << 8) |
                 (std::uint32_t{rgb[3 * i]} << 16);
  }
  return colours;
}

// Draws the part of an image that lies on the screen, PixelSize bytes a
// pixel; the fourth byte of a 4-byte pixel becomes 0 (opaque).
template <int PixelSize>
void DrawImage(ByteView bytes, const GifImage& image, std::span<const std::uint8_t> indices,
               MutableImageView screen) {
  const int screen_width = screen.width;
  const int screen_height = screen.height;
  if (image.width <= 0 || image.height <= 0 || screen_width <= 0 || screen_height <= 0) return;
  auto width = static_cast<std::size_t>(image.width);
  auto height = static_cast<std::size_t>(image.height);
  if (indices.size() != width * height) return;
  auto screen_bytes = CheckedMul(static_cast<std::size_t>(screen_width),
                                 static_cast<std::size_t>(screen_height), PixelSize);
  if (!screen_bytes || screen.pixels.size() < *screen_bytes) return;

  int x0 = std::max(image.left, 0);
  int y0 = std::max(image.top, 0);
  int x1 = static_cast<int>(
      std::min<long long>(static_cast<long long>(image.left) + image.width, screen_width));
  int y1 = static_cast<int>(
      std::min<long long>(static_cast<long long>(image.top) + image.height, screen_height));
  if (x0 >= x1 || y0 >= y1) return;

  const auto colours = ColourTable(bytes, image);
  const int transparent = image.transparent_index;
  const auto run = static_cast<std::size_t>(x1 - x0);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* from = indices.data() + static_cast<std::size_t>(y - image.top) * width +
                               static_cast<std::size_t>(x0 - image.left);
    std::uint8_t* to = screen.pixels.data() +
                       (static_cast<std::size_t>(y) * static_cast<std::size_t>(screen_width) +
                        static_cast<std::size_t>(x0)) *
                           PixelSize;
    for (std::size_t x = 0; x < run; ++x, to += PixelSize) {
      std::uint8_t index = from[x];
      if (index == transparent) continue;
      std::uint32_t c = colours[index];
      to[0] = static_cast<std::uint8_t>(c);
      to[1] = static_cast<std::uint8_t>(c >> 8);
      to[2] = static_cast<std::uint8_t>(c >> 16);
      if constexpr (PixelSize == 4) to[3] = 0;
    }
  }
}

}  // namespace

bool SniffGif(ByteView bytes) {
  return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                               std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

Decoded<PictureSize> ProbeGif(ByteView bytes) {
  if (bytes.size() < 6) return DecodeError::kTooShort;
  if (!SniffGif(bytes)) return DecodeError::kUnknownFormat;
  ByteReader reader(bytes, 6);
  const int width = reader.U16();
  const int height = reader.U16();
  if (!reader.ok()) return DecodeError::kTruncated;
  if (width == 0 || height == 0) return DecodeError::kCorrupt;
  if (!limits::SizeWithinLimits(static_cast<std::uint64_t>(width),
                                static_cast<std::uint64_t>(height))) {
    return DecodeError::kTooLarge;
  }
  return PictureSize{PictureFormat::kGif, width, height};
}

Decoded<GifFile> ParseGif(ByteView bytes) {
  if (bytes.size() < 6) return DecodeError::kTooShort;
  if (!SniffGif(bytes)) return DecodeError::kUnknownFormat;
  ByteReader reader(bytes, 6);
  GifFile gif;
  ColourTablePlace global;
  if (DecodeError error = ReadLogicalScreen(reader, gif, global); error != DecodeError::kNone) {
    return error;
  }

  // The blocks, until the trailer, an unknown block or the end of the data.
  GraphicControl control;
  bool ended_early = true;
  while (gif.images.size() < limits::kMaxGifFrames) {
    const std::uint8_t block = reader.U8();
    if (!reader.ok()) break;
    if (block == kTrailer) {
      ended_early = false;
      break;
    }
    if (block == kExtensionIntroducer) {
      if (!ReadExtension(reader, control)) break;
      continue;
    }
    if (block != kImageSeparator) {  // a block we do not know ends what we read
      ended_early = false;
      break;
    }
    GifImage image;
    if (!ReadImageDescriptor(reader, control, global, image)) break;
    // Its data may be cut short after the descriptor; decoding the image
    // says whether it is whole.
    gif.images.push_back(image);
    control = GraphicControl{};  // a graphic control block covers one image
    if (!SkipSubBlocks(reader)) break;
  }

  if (gif.images.empty()) return ended_early ? DecodeError::kTruncated : DecodeError::kCorrupt;
  return gif;
}

struct GifScratch::Buffers {
  ReusedBytes stream;   // the image's data sub-blocks joined
  ReusedBytes passes;   // an interlaced image's rows as stored
  ReusedBytes indices;  // what DecodeGifIndicesInto gives
};

GifScratch::GifScratch() : buffers_(std::make_unique<Buffers>()) {}
GifScratch::~GifScratch() = default;
GifScratch::GifScratch(GifScratch&&) noexcept = default;
GifScratch& GifScratch::operator=(GifScratch&&) noexcept = default;

Decoded<std::span<const std::uint8_t>> DecodeGifIndicesInto(ByteView bytes, const GifImage& image,
                                                            GifScratch& scratch) {
  if (image.width <= 0 || image.height <= 0) return std::span<const std::uint8_t>{};
  auto width = static_cast<std::uint64_t>(image.width);
  auto height = static_cast<std::uint64_t>(image.height);
  if (!limits::SizeWithinLimits(width, height)) return DecodeError::kTooLarge;

  ByteReader reader(bytes, image.data_offset);
  std::uint8_t min_code_size = reader.U8();
  if (!reader.ok()) return DecodeError::kTruncated;
  if (min_code_size < 1 || min_code_size > 8) return DecodeError::kCorrupt;
  if (!scratch.buffers_) scratch.buffers_ = std::make_unique<GifScratch::Buffers>();  // moved from
  GifScratch::Buffers& buffers = *scratch.buffers_;
  const std::span<const std::uint8_t> stream = GatherSubBlocks(reader, buffers.stream);

  // The decoder writes every pixel of a whole image; a damaged one gives
  // nothing, whatever it decoded before the damage.
  const auto pixels = static_cast<std::size_t>(width * height);
  std::uint8_t* indices = buffers.indices.Reserve(pixels + kSlack);
  std::uint8_t* decoded_into = image.interlaced ? buffers.passes.Reserve(pixels + kSlack) : indices;
  const DecodeError damage = DecodeLzw(stream, min_code_size, decoded_into, pixels);
  if (damage != DecodeError::kNone) return damage;

  if (image.interlaced) {
    Deinterlace(decoded_into, indices, static_cast<std::size_t>(width),
                static_cast<std::size_t>(height));
  }
  return std::span<const std::uint8_t>(indices, pixels);
}

Decoded<std::vector<std::uint8_t>> DecodeGifIndices(ByteView bytes, const GifImage& image) {
  GifScratch scratch;
  auto indices = DecodeGifIndicesInto(bytes, image, scratch);
  if (!indices) return indices.error();
  return std::vector<std::uint8_t>(indices->begin(), indices->end());
}

void DrawGifImage(ByteView bytes, const GifImage& image, std::span<const std::uint8_t> indices,
                  MutableImageView screen) {
  if (screen.channels == 3) DrawImage<3>(bytes, image, indices, screen);
  if (screen.channels == 4) DrawImage<4>(bytes, image, indices, screen);
}

Decoded<Picture> DecodeGif(ByteView bytes) {
  auto gif = ParseGif(bytes);
  if (!gif) return gif.error();
  const GifImage& first = gif->images.front();
  auto indices = DecodeGifIndices(bytes, first);
  if (!indices) return indices.error();

  Picture picture;
  picture.format = PictureFormat::kGif;
  picture.width = gif->screen_width;
  picture.height = gif->screen_height;
  picture.bgr.assign(
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3, 255);
  DrawGifImage(bytes, first, *indices, {picture.bgr, picture.width, picture.height, 3});
  return picture;
}

Decoded<std::uint64_t> GifFirstImagePixels(ByteView bytes) {
  const Decoded<GifFile> gif = ParseGif(bytes);
  if (!gif) return gif.error();
  const GifImage& first = gif->images.front();
  return static_cast<std::uint64_t>(std::max(first.width, 0)) *
         static_cast<std::uint64_t>(std::max(first.height, 0));
}

}  // namespace tavrin
