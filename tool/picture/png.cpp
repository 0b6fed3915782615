#include "tool/picture/png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "tool/picture/byte_reader.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Ancillary chunks beyond this are dropped rather than held (iCCP, text...).
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{4} << 20;

// The bytes libpng reads, and whether it asked for more than there were.
// Everything libpng's callbacks touch is plain data: an error unwinds with
// longjmp, which must not skip a destructor.
struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  bool ran_out;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (count > source->size - source->pos) {
    source->ran_out = true;
    png_error(png, "the data ends early");
  }
  std::memcpy(out, source->data + source->pos, count);
  source->pos += count;
}

// libpng would print its errors and warnings; the tool says nothing.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

struct PngLayout {
  png_uint_32 width;
  png_uint_32 height;
  std::size_t row_bytes;
};

// The C side of the decoder. Each function arms libpng's jump buffer
// itself and holds only trivially destructible locals, so an error that
// jumps back lands in the same frame and skips no destructor.

// Reads the header and asks libpng for 8-bit red, green, blue and alpha,
// whatever the stored kind.
bool ReadHeader(png_structp png, png_infop info, MemorySource* source, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, source, ReadFromMemory);
  png_set_user_limits(png, limits::kMaxSide, limits::kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  static const png_byte kIgnored[] = {'t', 'R', 'N', 'S', '\0'};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 1);
  png_read_info(png, info);

  const png_byte colour_type = png_get_color_type(png, info);
  const png_byte bit_depth = png_get_bit_depth(png, info);
  // 16-bit samples keep their high byte; 1, 2 and 4-bit palette and grey
  // pictures are widened to 8 bits; grey becomes three equal channels.
  if (bit_depth == 16) png_set_strip_16(png);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  // Kinds without alpha get an opaque one. The last step, to blue, green,
  // red and 255 - alpha, is one pass of our own over the finished picture:
  // cheaper than libpng's two transforms (swap, invert) row by row. A
  // background-colour chunk is not composed in: transparent pixels stay
  // transparent for the canvas.
  if (!(colour_type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  layout->row_bytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool IsChunk(ByteView type, const char (&name)[5]) {
  return type.size() == 4 && std::memcmp(type.data(), name, 4) == 0;
}

// Deflate turns one byte into at most 1032 bytes (a 258-byte match in two
// one-bit codes), so image data shorter than this cannot hold the picture.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// A look at the chunks before libpng allocates anything for the image: the
// size in IHDR must be within the limits, and the image data present must
// be able to hold that many pixels. A huge size on a tiny body is refused
// here instead of after allocating a frame for it. Anything odd is left to
// libpng, which refuses it properly.
DecodeError PrecheckChunks(ByteView bytes) {
  if (bytes.size() < 8 + 8 + 13) return DecodeError::kNone;
  ByteReader header(bytes, 8);
  header.U32BE();  // IHDR's length
  const ByteView ihdr = header.Bytes(4);
  const std::uint64_t width = header.U32BE();
  const std::uint64_t height = header.U32BE();
  const std::uint8_t bit_depth = header.U8();
  const std::uint8_t colour_type = header.U8();
  if (!header.ok() || !IsChunk(ihdr, "IHDR")) return DecodeError::kNone;
  if (width == 0 || height == 0) return DecodeError::kCorrupt;
  if (!limits::SizeWithinLimits(width, height)) return DecodeError::kTooLarge;
  static constexpr std::uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const std::uint64_t channels = colour_type < 7 ? kChannels[colour_type] : 0;

  std::uint64_t image_data = 0;
  ByteReader chunks(bytes, 8);
  while (chunks.remaining() >= 8) {
    const std::uint64_t length = chunks.U32BE();
    const ByteView type = chunks.Bytes(4);
    const std::uint64_t present = std::min<std::uint64_t>(length, chunks.remaining());
    if (IsChunk(type, "IDAT")) image_data += present;
    if (IsChunk(type, "IEND") || present < length) break;
    chunks.Skip(static_cast<std::size_t>(length));
    chunks.Skip(std::min<std::size_t>(4, chunks.remaining()));  // CRC
  }
  const std::uint64_t pixel_bytes = width * height * channels * bit_depth / 8;
  if (pixel_bytes > (image_data + 16) * kMaxInflateRatio) return DecodeError::kTruncated;
  return DecodeError::kNone;
}

// R,G,B,A to B,G,R,255 - A in place, a pixel as one 32-bit word.
void RgbaToBgrt(std::vector<std::uint8_t>& pixels) {
  std::uint8_t* p = pixels.data();
  const std::size_t count = pixels.size() / 4;
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);  // little-endian: R in the low byte
    v = (v & 0x0000FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu) | (~v & 0xFF000000u);
    std::memcpy(p, &v, 4);
  }
}

// Owns libpng's read structures on the C++ side.
class PngReader {
 public:
  PngReader()
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

}  // namespace

bool SniffPng(ByteView bytes) {
  return bytes.size() >= sizeof kSignature &&
         std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

Decoded<FramePicture> DecodePng(ByteView bytes) {
  if (bytes.size() < sizeof kSignature) return DecodeError::kTooShort;
  if (!SniffPng(bytes)) return DecodeError::kUnknownFormat;
  if (DecodeError error = PrecheckChunks(bytes); error != DecodeError::kNone) return error;

  PngReader reader;
  if (!reader.ok()) return DecodeError::kCorrupt;
  MemorySource source{bytes.data(), bytes.size(), 0, false};
  PngLayout layout{};
  if (!ReadHeader(reader.png(), reader.info(), &source, &layout)) {
    return source.ran_out ? DecodeError::kTruncated : DecodeError::kCorrupt;
  }
  if (!limits::SizeWithinLimits(layout.width, layout.height)) return DecodeError::kTooLarge;
  const std::size_t stride = std::size_t{layout.width} * 4;
  if (layout.row_bytes != stride) return DecodeError::kUnsupported;

  FramePicture picture;
  picture.width = static_cast<int>(layout.width);
  picture.height = static_cast<int>(layout.height);
  picture.frame.bgrt.resize(stride * layout.height);
  std::vector<png_bytep> rows(layout.height);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = picture.frame.bgrt.data() + y * stride;
  if (!ReadRows(reader.png(), rows.data())) {
    return source.ran_out ? DecodeError::kTruncated : DecodeError::kCorrupt;
  }
  RgbaToBgrt(picture.frame.bgrt);
  return picture;
}

}  // namespace tavrin
