#include "tool/picture/icon.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/checked_math.h"
#include "tool/picture/byte_reader.h"
#include "tool/picture/dib.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

constexpr std::uint16_t kTypeIcon = 1;
constexpr std::uint16_t kTypeCursor = 2;
constexpr std::array<std::uint8_t, 4> kPngStart = {0x89, 'P', 'N', 'G'};

struct DirectoryEntry {
  int width = 0;         // the byte 0 stands for 256
  int colour_count = 0;  // the byte 0 stands for 256 or more (true-colour entries write 0)
  std::uint32_t data_size = 0;
  std::uint32_t data_offset = 0;
};

DirectoryEntry ReadEntry(ByteReader& r) {
  DirectoryEntry e;
  const std::uint8_t width = r.U8();
  r.U8();  // height: the bitmap's own header is the one we trust
  const std::uint8_t colours = r.U8();
  r.U8();   // reserved
  r.U16();  // planes (an icon) or hotspot x (a cursor)
  r.U16();  // bits per pixel (an icon) or hotspot y (a cursor)
  e.data_size = r.U32();
  e.data_offset = r.U32();
  e.width = width == 0 ? 256 : width;
  e.colour_count = colours == 0 ? 256 : colours;
  return e;
}

// The entry-choice rule. A colour count byte of 0 is read as 256 or more
// colours, so it passes "16 or more": writers put 0 there for every entry
// of 256 colours and for every true-colour entry.
bool IsPreferredEntry(const DirectoryEntry& e) { return e.width == 32 && e.colour_count >= 16; }

struct Directory {
  std::uint16_t type = 0;  // kTypeIcon or kTypeCursor
  DirectoryEntry chosen;
};

// The directory header and the entry the rule chooses: the first preferred
// entry, else the last one. Every entry must be there: a directory that
// claims more entries than the file holds is cut short.
Decoded<Directory> ChooseEntry(ByteView bytes) {
  ByteReader r(bytes);
  const std::uint16_t reserved = r.U16();
  Directory directory;
  directory.type = r.U16();
  const std::uint16_t count = r.U16();
  if (!r.ok()) return DecodeError::kTruncated;
  if (reserved != 0 || (directory.type != kTypeIcon && directory.type != kTypeCursor) ||
      count == 0) {
    return DecodeError::kUnknownFormat;
  }
  bool found = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const DirectoryEntry e = ReadEntry(r);
    if (!r.ok()) return DecodeError::kTruncated;
    if (!found) directory.chosen = e;
    found = found || IsPreferredEntry(e);
  }
  return directory;
}

// The bitmap an entry points at. Entries that hold a PNG are not read.
Decoded<ByteView> EntryBitmap(ByteView bytes, const DirectoryEntry& entry) {
  const auto data_end = CheckedAdd(entry.data_offset, entry.data_size);
  if (!data_end || *data_end > bytes.size()) return DecodeError::kTruncated;
  const ByteView dib = bytes.subspan(entry.data_offset, entry.data_size);
  if (dib.size() >= kPngStart.size() &&
      std::equal(kPngStart.begin(), kPngStart.end(), dib.begin())) {
    return DecodeError::kUnsupported;
  }
  return dib;
}

// An entry's bitmap taken apart: its header and colour table, then the
// colour rows and the AND mask rows, both bottom row first.
struct EntryRows {
  DibHeader header;
  DibPalette palette{};
  int width = 0;
  int height = 0;
  ByteView colour_rows;
  ByteView mask_rows;
  std::size_t mask_stride = 0;
};

Decoded<EntryRows> SplitEntryBitmap(ByteView dib) {
  auto header = ReadDibHeader(dib);
  if (!header) return header.error();
  // The stored height covers the colour rows and the AND mask rows.
  const std::int64_t width = header->width;
  const std::int64_t height = header->height / 2;
  if (width <= 0 || height <= 0) return DecodeError::kCorrupt;
  if (!limits::SizeWithinLimits(static_cast<std::uint64_t>(width),
                                static_cast<std::uint64_t>(height))) {
    return DecodeError::kTooLarge;
  }
  auto palette = ReadDibPalette(dib, *header);
  if (!palette) return palette.error();

  EntryRows rows;
  rows.header = *header;
  rows.palette = *palette;
  rows.width = static_cast<int>(width);
  rows.height = static_cast<int>(height);
  const std::uint64_t colour_offset = std::uint64_t{header->header_size} + DibPaletteBytes(*header);
  const std::uint64_t colour_size = std::uint64_t{DibStride(header->bits_per_pixel, rows.width)} *
                                    static_cast<std::uint64_t>(height);
  rows.mask_stride = DibStride(1, rows.width);
  const std::uint64_t mask_size =
      std::uint64_t{rows.mask_stride} * static_cast<std::uint64_t>(height);
  // Each term is below 2^36, so the sum cannot overflow.
  if (colour_offset + colour_size + mask_size > dib.size()) return DecodeError::kTruncated;
  rows.colour_rows =
      dib.subspan(static_cast<std::size_t>(colour_offset), static_cast<std::size_t>(colour_size));
  rows.mask_rows = dib.subspan(static_cast<std::size_t>(colour_offset + colour_size),
                               static_cast<std::size_t>(mask_size));
  return rows;
}

// A 32-bit entry whose alpha is 0 everywhere was written before alpha
// existed: its AND mask decides, as for every other depth.
bool HasAlpha(const EntryRows& rows) {
  if (rows.header.bits_per_pixel != 32) return false;
  for (std::size_t i = 3; i < rows.colour_rows.size(); i += 4) {
    if (rows.colour_rows[i] != 0) return true;
  }
  return false;
}

// The alpha channel is the image's own transparency; the AND mask beside it
// is only the fallback for old screens. Any alpha above 0 shows the pixel in
// its stored colour.
void MaskFromAlpha(const EntryRows& rows, std::uint8_t* mask) {
  const auto w = static_cast<std::size_t>(rows.width);
  const auto h = static_cast<std::size_t>(rows.height);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = rows.colour_rows.data() + (h - 1 - y) * w * 4;
    std::uint8_t* out = mask + y * w;
    for (std::size_t x = 0; x < w; ++x) out[x] = src[4 * x + 3] == 0 ? 1 : 0;
  }
}

// One bit a pixel, most significant bit first; 1 is transparent.
void MaskFromAndMask(const EntryRows& rows, std::uint8_t* mask) {
  const auto w = static_cast<std::size_t>(rows.width);
  const auto h = static_cast<std::size_t>(rows.height);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = rows.mask_rows.data() + (h - 1 - y) * rows.mask_stride;
    std::uint8_t* out = mask + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      out[x] = static_cast<std::uint8_t>((unsigned{src[x / 8]} >> (7 - x % 8)) & 1u);
    }
  }
}

}  // namespace

bool SniffIcon(ByteView bytes) {
  return bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) &&
         bytes[3] == 0 && (bytes[4] != 0 || bytes[5] != 0);
}

namespace {

// The chosen entry's bitmap, taken apart without decoding a pixel.
struct ChosenEntry {
  PictureFormat format = PictureFormat::kIcon;
  EntryRows rows;
};

Decoded<ChosenEntry> FindChosenEntry(ByteView bytes) {
  auto directory = ChooseEntry(bytes);
  if (!directory) return directory.error();
  auto dib = EntryBitmap(bytes, directory->chosen);
  if (!dib) return dib.error();
  auto rows = SplitEntryBitmap(*dib);
  if (!rows) return rows.error();
  return ChosenEntry{directory->type == kTypeCursor ? PictureFormat::kCursor : PictureFormat::kIcon,
                     *rows};
}

}  // namespace

Decoded<PictureSize> ProbeIcon(ByteView bytes) {
  auto entry = FindChosenEntry(bytes);
  if (!entry) return entry.error();
  return PictureSize{entry->format, entry->rows.width, entry->rows.height};
}

Decoded<Picture> DecodeIcon(ByteView bytes) {
  auto entry = FindChosenEntry(bytes);
  if (!entry) return entry.error();
  const EntryRows* rows = &entry->rows;

  Picture picture;
  picture.format = entry->format;
  picture.width = rows->width;
  picture.height = rows->height;
  const std::size_t pixels =
      static_cast<std::size_t>(rows->width) * static_cast<std::size_t>(rows->height);
  picture.bgr.resize(pixels * 3);
  picture.mask.resize(pixels);
  DecodeDibRows(rows->colour_rows, rows->header.bits_per_pixel, rows->palette, rows->width,
                rows->height, /*bottom_up=*/true, picture.bgr.data());
  if (HasAlpha(*rows)) {
    MaskFromAlpha(*rows, picture.mask.data());
  } else {
    MaskFromAndMask(*rows, picture.mask.data());
  }
  return picture;
}

}  // namespace tavrin
