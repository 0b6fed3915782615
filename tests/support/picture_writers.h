#pragma once
// Small writers of BMP, icon and PCX files for the decoder tests, so every
// fixture is built in the test from pixels it knows.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tool/picture/picture.h"

namespace tavrin::test {

inline void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}
inline void AppendU16(Bytes& b, std::uint32_t v) {
  b.resize(b.size() + 2);
  PutU16(b, b.size() - 2, v);
}
inline void AppendU32(Bytes& b, std::uint32_t v) {
  b.resize(b.size() + 4);
  PutU32(b, b.size() - 4, v);
}

using Bgr = std::array<std::uint8_t, 3>;

// A device-independent bitmap as a BMP file or an icon entry stores it.
struct Dib {
  int width = 0;
  int height = 0;
  int bpp = 24;
  std::vector<Bgr> palette;            // bpp <= 8; written as stored
  std::vector<std::uint32_t> pixels;   // top row first: an index, or 0xAARRGGBB
  std::vector<std::uint8_t> and_mask;  // icons: top row first, 1 = transparent
  std::uint32_t header_size = 40;      // 12 writes the old core header
  std::uint32_t compression = 0;
  std::int64_t colours_used = -1;  // -1: palette.size()
};

// The stored rows, bottom row first, each padded to 4 bytes.
inline Bytes DibRows(const Dib& d, bool top_down) {
  const std::size_t stride =
      (static_cast<std::size_t>(d.bpp) * static_cast<std::size_t>(d.width) + 31) / 32 * 4;
  Bytes rows(stride * static_cast<std::size_t>(d.height));
  for (int y = 0; y < d.height; ++y) {
    const int stored = top_down ? y : d.height - 1 - y;
    std::uint8_t* row = rows.data() + static_cast<std::size_t>(stored) * stride;
    for (int x = 0; x < d.width; ++x) {
      const std::uint32_t p = d.pixels[static_cast<std::size_t>(y * d.width + x)];
      const auto ux = static_cast<std::size_t>(x);
      switch (d.bpp) {
        case 1:
          row[ux / 8] = static_cast<std::uint8_t>(row[ux / 8] | (p & 1u) << (7 - ux % 8));
          break;
        case 4:
          row[ux / 2] = static_cast<std::uint8_t>(row[ux / 2] | (p & 15u) << (ux % 2 ? 0 : 4));
          break;
        case 8:
          row[ux] = static_cast<std::uint8_t>(p);
          break;
        case 16:
          PutU16(rows, static_cast<std::size_t>(row - rows.data()) + 2 * ux, p);
          break;
        case 24:
        case 32:
          for (std::size_t c = 0; c < static_cast<std::size_t>(d.bpp / 8); ++c) {
            row[ux * static_cast<std::size_t>(d.bpp / 8) + c] =
                static_cast<std::uint8_t>(p >> (8 * c));
          }
          break;
        default:
          break;
      }
    }
  }
  return rows;
}

// Header and colour table, as they start an icon entry (height doubled
// when `icon`) or follow a BMP file header.
inline Bytes DibHeaderAndPalette(const Dib& d, bool top_down, bool icon) {
  Bytes b;
  const std::int64_t h = (icon ? 2 : 1) * d.height * (top_down ? -1 : 1);
  AppendU32(b, d.header_size);
  if (d.header_size == 12) {
    AppendU16(b, static_cast<std::uint32_t>(d.width));
    AppendU16(b, static_cast<std::uint32_t>(h));
    AppendU16(b, 1);
    AppendU16(b, static_cast<std::uint32_t>(d.bpp));
  } else {
    AppendU32(b, static_cast<std::uint32_t>(d.width));
    AppendU32(b, static_cast<std::uint32_t>(h));
    AppendU16(b, 1);
    AppendU16(b, static_cast<std::uint32_t>(d.bpp));
    AppendU32(b, d.compression);
    AppendU32(b, 0);  // image size
    AppendU32(b, 2835);
    AppendU32(b, 2835);
    AppendU32(b, static_cast<std::uint32_t>(d.colours_used < 0
                                                ? static_cast<std::int64_t>(d.palette.size())
                                                : d.colours_used));
    AppendU32(b, 0);
    b.resize(d.header_size);  // later header versions: masks and colour space, all 0
  }
  for (const Bgr& c : d.palette) {
    b.insert(b.end(), c.begin(), c.end());
    if (d.header_size != 12) b.push_back(0);
  }
  return b;
}

inline Bytes BmpFile(const Dib& d, bool top_down = false) {
  const Bytes head = DibHeaderAndPalette(d, top_down, false);
  const Bytes rows = DibRows(d, top_down);
  // Reserved at once: growing a 14-byte vector by insert makes mingw's g++
  // warn falsely (-Warray-bounds) inside the copy.
  Bytes b;
  b.reserve(14 + head.size() + rows.size());
  b.resize(14);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<std::uint32_t>(14 + head.size() + rows.size()));
  PutU32(b, 10, static_cast<std::uint32_t>(14 + head.size()));
  b.insert(b.end(), head.begin(), head.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// An icon entry's bitmap: header, colour table, colour rows, AND mask rows.
inline Bytes IconDib(const Dib& d) {
  Bytes b = DibHeaderAndPalette(d, false, true);
  const Bytes rows = DibRows(d, false);
  b.insert(b.end(), rows.begin(), rows.end());
  Dib mask;
  mask.width = d.width;
  mask.height = d.height;
  mask.bpp = 1;
  mask.pixels.assign(static_cast<std::size_t>(d.width * d.height), 0);
  for (std::size_t i = 0; i < d.and_mask.size(); ++i) mask.pixels[i] = d.and_mask[i];
  const Bytes mask_rows = DibRows(mask, false);
  b.insert(b.end(), mask_rows.begin(), mask_rows.end());
  return b;
}

struct IconEntry {
  std::uint8_t width = 0;  // 0 stands for 256
  std::uint8_t height = 0;
  std::uint8_t colours = 0;  // 0: 256 or more
  Bytes data;
};

// type 1: icon, 2: cursor. Entries' data follow the directory in order.
inline Bytes IconFile(std::uint16_t type, const std::vector<IconEntry>& entries) {
  Bytes b;
  AppendU16(b, 0);
  AppendU16(b, type);
  AppendU16(b, static_cast<std::uint32_t>(entries.size()));
  std::size_t offset = 6 + 16 * entries.size();
  for (const IconEntry& e : entries) {
    b.push_back(e.width);
    b.push_back(e.height);
    b.push_back(e.colours);
    b.push_back(0);
    AppendU16(b, 1);
    AppendU16(b, 32);
    AppendU32(b, static_cast<std::uint32_t>(e.data.size()));
    AppendU32(b, static_cast<std::uint32_t>(offset));
    offset += e.data.size();
  }
  for (const IconEntry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// What a decoder must give for `d`: indices past the palette are black,
// the top byte of a 32-bit pixel is dropped.
inline Bytes ExpectedBgr(const Dib& d) {
  Bytes out;
  const std::size_t stored =
      d.colours_used < 0 || static_cast<std::size_t>(d.colours_used) > d.palette.size()
          ? d.palette.size()
          : static_cast<std::size_t>(d.colours_used);
  for (std::uint32_t p : d.pixels) {
    if (d.bpp <= 8) {
      const Bgr c = p < stored && p < (1u << d.bpp) ? d.palette[p] : Bgr{0, 0, 0};
      out.insert(out.end(), c.begin(), c.end());
    } else {
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p >> 16));
    }
  }
  return out;
}

// A pattern that gives every row and column something different.
inline std::vector<std::uint32_t> PatternPixels(int width, int height, int bpp) {
  std::vector<std::uint32_t> p;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint32_t>(x * 7 + y * 13 + x * y);
      if (bpp <= 8) {
        p.push_back(v % (1u << bpp));
      } else {
        p.push_back(0xFF000000u | (v * 2654435761u >> 8 & 0xFFFFFF));
      }
    }
  }
  return p;
}

inline std::vector<Bgr> PatternPalette(std::size_t n) {
  std::vector<Bgr> pal;
  for (std::size_t i = 0; i < n; ++i) {
    pal.push_back({static_cast<std::uint8_t>(i * 37 + 5), static_cast<std::uint8_t>(255 - i * 11),
                   static_cast<std::uint8_t>(i * 3 + 100)});
  }
  return pal;
}

// PCX: header, run-length data of each line, then for 8 bits per pixel
// the 256-colour palette.
struct Pcx {
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bpp = 8;
  std::uint8_t planes = 1;
  int width = 0;
  int height = 0;
  int bytes_per_line = -1;           // -1: the least, rounded up to even
  std::vector<std::uint8_t> pixels;  // top row first: an index, or 0/1 for 1 bit
  std::vector<Bgr> palette_rgb;      // 256 entries, red, green, blue
  bool palette = true;               // append the palette (8 bits per pixel)
  std::uint8_t palette_marker = 0x0C;
};

inline int PcxBytesPerLine(const Pcx& p) {
  if (p.bytes_per_line >= 0) return p.bytes_per_line;
  const int least = p.bpp == 8 ? p.width : (p.width + 7) / 8;
  return (least + 1) / 2 * 2;
}

inline void PcxEncodeLine(const Bytes& line, Bytes& out) {
  for (std::size_t i = 0; i < line.size();) {
    std::size_t run = 1;
    while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
    if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}

inline Bytes PcxFile(const Pcx& p) {
  Bytes b(128);
  b[0] = 0x0A;
  b[1] = p.version;
  b[2] = p.encoding;
  b[3] = p.bpp;
  PutU16(b, 4, 0);
  PutU16(b, 6, 0);
  PutU16(b, 8, static_cast<std::uint32_t>(p.width - 1));
  PutU16(b, 10, static_cast<std::uint32_t>(p.height - 1));
  PutU16(b, 12, 72);
  PutU16(b, 14, 72);
  b[65] = p.planes;
  const int bpl = PcxBytesPerLine(p);
  PutU16(b, 66, static_cast<std::uint32_t>(bpl));
  PutU16(b, 68, 1);
  for (int y = 0; y < p.height; ++y) {
    Bytes line(static_cast<std::size_t>(bpl));
    for (int x = 0; x < p.width && static_cast<std::size_t>(x) < line.size() * (p.bpp == 8 ? 1 : 8);
         ++x) {
      const std::uint8_t v = p.pixels[static_cast<std::size_t>(y * p.width + x)];
      const auto ux = static_cast<std::size_t>(x);
      if (p.bpp == 8) {
        line[ux] = v;
      } else {
        line[ux / 8] = static_cast<std::uint8_t>(line[ux / 8] | (v & 1) << (7 - ux % 8));
      }
    }
    PcxEncodeLine(line, b);
  }
  if (p.bpp == 8 && p.palette) {
    b.push_back(p.palette_marker);
    for (std::size_t i = 0; i < 256; ++i) {
      const Bgr c = i < p.palette_rgb.size() ? p.palette_rgb[i] : Bgr{0, 0, 0};
      b.insert(b.end(), c.begin(), c.end());
    }
  }
  return b;
}

inline Bytes PcxExpectedBgr(const Pcx& p) {
  Bytes out;
  for (std::uint8_t v : p.pixels) {
    if (p.bpp == 8) {
      const Bgr c = v < p.palette_rgb.size() ? p.palette_rgb[v] : Bgr{0, 0, 0};
      out.insert(out.end(), {c[2], c[1], c[0]});
    } else {
      out.insert(out.end(), 3, v ? 0xFF : 0x00);
    }
  }
  return out;
}

}  // namespace tavrin::test
