// The built-in artwork keeps the forms the tool relies on.

#include "tool/assets/assets.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tool/picture/decode_picture.h"
#include "tool/picture/object_picture.h"

namespace tavrin {
namespace {

// Reads four bytes at `at` as one big-endian number, as PNG stores chunk lengths, sizes and CRCs;
// the caller keeps `at + 3` inside the view.
std::uint32_t Be32(ByteView b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
// Little-endian, as BMP and ICO headers store their numbers: bytes 36 00 00 00 read as 54.
std::uint32_t Le32(ByteView b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t Le16(ByteView b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A PNG read by hand, independent of the decoders under test: its chunk
// kinds in order, its header and, for 8-bit RGBA, its pixels.
struct Png {
  // Chunk kinds in file order, so a test can check that IHDR comes first and IEND last.
  std::vector<std::string> chunks;
  // Stay zero without an IHDR, which the depth check below then treats as not 8-bit RGBA.
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour_type = 0, interlace = 0;
  // Filled only for 8-bit, colour type 6, non-interlaced pictures: width * 4 bytes a row, top row
  // first.
  std::vector<std::uint8_t> rgba;
};

// Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the 12 fixed
// bytes; IDAT data is gathered across chunks, then inflated and unfiltered row by row.
Png ReadPng(ByteView b) {
  Png png;
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A bad signature records a failure but the walk still goes on.
  EXPECT_TRUE(b.size() > 8 && std::equal(signature, signature + 8, b.begin()));
  std::vector<std::uint8_t> idat;
  // A trailing piece shorter than the 12 fixed bytes ends the walk without being read.
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::uint32_t length = Be32(b, at);
    EXPECT_LE(at + 12 + length, b.size());
    // A length reaching past the end stops the walk after recording the failure, so nothing is
    // read out of range.
    if (at + 12 + length > b.size()) break;
    const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The CRC covers the type and the data, length + 4 bytes from `at + 4`.
    const auto crc = crc32(0, b.data() + at + 4, static_cast<uInt>(length + 4));
    EXPECT_EQ(crc, Be32(b, at + 8 + length)) << type;
    png.chunks.push_back(type);
    const ByteView data = b.subspan(at + 8, length);
    if (type == "IHDR") {
      png.width = Be32(data, 0);
      png.height = Be32(data, 4);
      png.depth = data[8];
      png.colour_type = data[9];
      png.interlace = data[12];
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data.begin(), data.end());
    }
    // An empty IEND, for example, moves `at` on by exactly 12.
    at += 12 + length;
  }
  // Other formats return only chunks and header, with `rgba` empty, so tests that need pixels
  // assert its size first.
  if (png.depth != 8 || png.colour_type != 6 || png.interlace != 0) return png;

  const std::size_t stride = png.width * 4;
  // Every row is one filter byte and then `stride` bytes: 100 x 100 gives 401 * 100 = 40100.
  std::vector<std::uint8_t> raw((stride + 1) * png.height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  EXPECT_EQ(uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  // The inflated size must match exactly, so IDAT data that is too short or too long shows.
  EXPECT_EQ(raw_size, raw.size());
  png.rgba.resize(stride * png.height);
  for (std::size_t y = 0; y < png.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &png.rgba[y * stride];
    // The row above is already unfiltered in `rgba`, because rows are done top to bottom.
    const std::uint8_t* up = y > 0 ? out - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // `a` is the same channel of the pixel to the left and `c` that of the pixel up and left;
      // both count as 0 on the first pixel of a row, as does `u` on the first row.
      const int a = i >= 4 ? out[i - 4] : 0;
      const int u = up ? up[i] : 0;
      const int c = (i >= 4 && up) ? up[i - 4] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = u;
          break;
        case 3:
          // The average truncates: a = 3, u = 4 predicts 3.
          predicted = (a + u) / 2;
          break;
        case 4: {
          const int p = a + u - c;
          const int pa = std::abs(p - a), pb = std::abs(p - u), pc = std::abs(p - c);
          // The neighbour closest to p = a + u - c wins, ties going to a, then u: a = 10, u = 20,
          // c = 15 gives p = 15 and distances 5, 5, 0, so c.
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? u : c;
          break;
        }
        default:
          ADD_FAILURE() << "filter " << int{filter};
          break;
      }
      // The cast wraps the sum modulo 256, as the filters require.
      out[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
  }
  return png;
}

struct Box {
  // Inclusive on every side, so {68, 55, 99, 99} reaches the last column and row of a 100-pixel
  // picture.
  int left, top, right, bottom;  // inclusive
};

struct OverlayRow {
  const char* name;
  ByteView (*bytes)();
  Box mark;
  // Empty for a mark that is one piece.
  std::vector<Box> parts;  // marks that lie apart, each spanning its own box
};

// Lets googletest print a failing row by its name.
void PrintTo(const OverlayRow& row, std::ostream* os) { *os << row.name; }

class OverlayTest : public ::testing::TestWithParam<OverlayRow> {};

TEST_P(OverlayTest, IsA100By100RgbaPngWithOnlyPlainChunks) {
  const Png png = ReadPng(GetParam().bytes());
  EXPECT_EQ(png.width, 100u);
  EXPECT_EQ(png.height, 100u);
  EXPECT_EQ(png.depth, 8);
  EXPECT_EQ(png.colour_type, 6);
  EXPECT_EQ(png.interlace, 0);
  ASSERT_GE(png.chunks.size(), 3u);
  EXPECT_EQ(png.chunks.front(), "IHDR");
  EXPECT_EQ(png.chunks.back(), "IEND");
  for (const std::string& chunk : png.chunks) {
    // Neither a background colour chunk nor a transparency chunk may appear.
    EXPECT_NE(chunk, "bKGD");
    EXPECT_NE(chunk, "tRNS");
  }
}

TEST_P(OverlayTest, MarksSpanTheirRectanglesWithPartialAlphaOnlyAtTheEdge) {
  const OverlayRow& row = GetParam();
  const Png png = ReadPng(row.bytes());
  ASSERT_EQ(png.rgba.size(), 100u * 100u * 4u);
  auto alpha = [&](int x, int y) {
    return png.rgba[static_cast<std::size_t>((y * 100 + x) * 4 + 3)];
  };

  // The smallest box holding every pixel that is not fully clear within `within`; it starts
  // inverted, so an all-clear area stays {100, 100, -1, -1} and fails any expected box.
  auto span = [&](Box within) {
    Box seen{100, 100, -1, -1};
    for (int y = within.top; y <= within.bottom; ++y) {
      for (int x = within.left; x <= within.right; ++x) {
        if (alpha(x, y) == 0) continue;
        seen = {std::min(seen.left, x), std::min(seen.top, y), std::max(seen.right, x),
                std::max(seen.bottom, y)};
      }
    }
    return seen;
  };
  // Each part must be reached on all four of its sides.
  auto expect_span = [&](Box within) {
    const Box seen = span(within);
    EXPECT_EQ(seen.left, within.left) << row.name;
    EXPECT_EQ(seen.top, within.top) << row.name;
    EXPECT_EQ(seen.right, within.right) << row.name;
    EXPECT_EQ(seen.bottom, within.bottom) << row.name;
  };
  const Box whole = span({0, 0, 99, 99});
  EXPECT_EQ(whole.left, row.mark.left);
  EXPECT_EQ(whole.top, row.mark.top);
  EXPECT_EQ(whole.right, row.mark.right);
  EXPECT_EQ(whole.bottom, row.mark.bottom);
  for (const Box& part : row.parts) expect_span(part);

  int opaque = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const int a = alpha(x, y);
      opaque += a == 255;
      if (a == 0 || a == 255) continue;
      bool near_clear = false;
      // A pixel of partial alpha must have a clear pixel within 3 pixels in the 7 x 7 square
      // around it, cut to the picture, so soft alpha lies only along the mark's edge.
      for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
          const int nx = x + dx, ny = y + dy;
          near_clear |= nx >= 0 && ny >= 0 && nx < 100 && ny < 100 && alpha(nx, ny) == 0;
        }
      }
      EXPECT_TRUE(near_clear) << row.name << ": alpha " << a << " deep inside at " << x << "," << y;
      // For a mark in pieces, soft pixels must also lie inside one piece's box, so nothing faint
      // fills the gaps between them.
      if (!row.parts.empty()) {
        EXPECT_TRUE(std::any_of(row.parts.begin(), row.parts.end(),
                                [&](const Box& b) {
                                  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
                                }))
            << row.name << " between its marks at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(opaque, 100) << row.name << ": the body is opaque";
}

// Test names take each row's `name`, so a failure names the overlay.
INSTANTIATE_TEST_SUITE_P(
    Overlays, OverlayTest,
    ::testing::Values(OverlayRow{"phone", PhoneOverlay, {68, 55, 99, 99}, {}},
                      OverlayRow{"red_diamond", RedDiamondOverlay, {57, 65, 97, 95}, {}},
                      OverlayRow{"member", MemberOverlay, {60, 49, 97, 98}, {}},
                      OverlayRow{"svip",
                                 SvipOverlay,
                                 {8, 0, 84, 18},
                                 {{8, 3, 37, 18}, {41, 0, 57, 18}, {62, 8, 84, 18}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OverlayTest, ThePhoneScreenIsLightBlue) {
  const Png png = ReadPng(PhoneOverlay());
  ASSERT_EQ(png.rgba.size(), 100u * 100u * 4u);
  // Two points inside the phone's screen, each expected fully opaque.
  for (auto [x, y] : {std::pair{76, 64}, std::pair{91, 86}}) {
    const std::uint8_t* p = &png.rgba[static_cast<std::size_t>((y * 100 + x) * 4)];
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{190, 231, 251, 255}))
        << x << "," << y;
  }
}

TEST(OverlayTest, NamesMapToTheButtonsOverlays) {
  // The same data pointer: a name gives back the artwork itself, not a copy.
  EXPECT_EQ(OverlayByName("phone")->data(), PhoneOverlay().data());
  EXPECT_EQ(OverlayByName("red-diamond")->data(), RedDiamondOverlay().data());
  EXPECT_EQ(OverlayByName("member")->data(), MemberOverlay().data());
  EXPECT_EQ(OverlayByName("svip")->data(), SvipOverlay().data());
  for (std::string_view name : kOverlayNames) EXPECT_TRUE(OverlayByName(name)) << name;
  // Names match exactly: case, a trailing space and the underscore spelling are all refused.
  for (std::string_view name : {"", "Phone", "svip ", "gold", "red_diamond"}) {
    EXPECT_FALSE(OverlayByName(name)) << name;
  }
}

// The artwork decoded when the program was built is exactly what the
// decoder makes of it now; other bytes, even a copy of the artwork's, have
// none.
TEST(PredecodedTest, MatchesTheDecoderAndOnlyForTheArtworkItself) {
  const struct {
    const char* name;
    ByteView bytes;
  } rows[] = {{"phone", PhoneOverlay()},
              {"red-diamond", RedDiamondOverlay()},
              {"member", MemberOverlay()},
              {"svip", SvipOverlay()},
              {"sample portrait", SamplePortrait()}};
  for (const auto& row : rows) {
    const auto stored = PredecodedAsset(row.bytes);
    const auto decoded = DecodeObjectPicture(row.bytes);
    ASSERT_TRUE(stored) << row.name;
    ASSERT_TRUE(decoded) << row.name;
    EXPECT_EQ(stored->width, decoded->width) << row.name;
    EXPECT_EQ(stored->height, decoded->height) << row.name;
    EXPECT_EQ(stored->kept_width, decoded->kept_width) << row.name;
    EXPECT_EQ(stored->kept_height, decoded->kept_height) << row.name;
    EXPECT_EQ(stored->frame_count, decoded->frame_count) << row.name;
    EXPECT_EQ(stored->first.delay_ms, decoded->first.delay_ms) << row.name;
    EXPECT_EQ(stored->first.bgrt, decoded->first.bgrt) << row.name;

    const Bytes copy(row.bytes.begin(), row.bytes.end());
    EXPECT_FALSE(PredecodedAsset(copy)) << row.name;
    // A view one byte shorter over the same storage has no stored decode either.
    EXPECT_FALSE(PredecodedAsset(row.bytes.first(row.bytes.size() - 1))) << row.name;
  }
  // Other built-in artwork and the empty view have none.
  for (ByteView other : {SampleBox(), WindowIcon(), ByteView()})
    EXPECT_FALSE(PredecodedAsset(other));
}

TEST(SampleTest, PortraitIsA100By100BaselineJpegOfThreeComponents) {
  const ByteView jpeg = SamplePortrait();
  ASSERT_EQ(jpeg.size(), 32922u);
  ASSERT_EQ(jpeg[0], 0xFF);
  ASSERT_EQ(jpeg[1], 0xD8);
  // Walk the marker segments up to the start of the scan.
  std::vector<int> frames;
  std::size_t at = 2;
  // The walk stops at the start of scan (0xDA) or at a byte that does not begin a marker.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    const int marker = jpeg[at + 1];
    // The length counts its own two bytes but not the marker's, so the next segment begins at `at
    // + 2 + length`.
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    // Frame markers are 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC; exactly one, 0xC0, means
    // baseline.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frames.push_back(marker);
      EXPECT_EQ(jpeg[at + 4], 8);                        // precision
      EXPECT_EQ(jpeg[at + 5] << 8 | jpeg[at + 6], 100);  // height
      EXPECT_EQ(jpeg[at + 7] << 8 | jpeg[at + 8], 100);  // width
      EXPECT_EQ(jpeg[at + 9], 3);                        // components
    }
    at += 2 + length;
  }
  EXPECT_EQ(frames, std::vector<int>{0xC0});
  // The last two bytes are the end-of-image marker.
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  const auto decoded = DecodePicture(jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 100);
  EXPECT_EQ(decoded->height, 100);
}

TEST(SampleTest, BoxPictureIsA100By100TwentyFourBitBmp) {
  const ByteView bmp = SampleBox();
  // 14 bytes of file header and 40 of info header, then 100 rows of 300 bytes, already a multiple
  // of 4: 54 + 30000 = 30054.
  ASSERT_EQ(bmp.size(), 30054u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), 30054u);
  EXPECT_EQ(Le32(bmp, 10), 54u);
  EXPECT_EQ(Le32(bmp, 14), 40u);
  EXPECT_EQ(Le32(bmp, 18), 100u);
  EXPECT_EQ(Le32(bmp, 22), 100u);
  EXPECT_EQ(Le16(bmp, 28), 24);
  // Compression 0: the rows are stored plain.
  EXPECT_EQ(Le32(bmp, 30), 0u);
  const auto decoded = DecodePicture(bmp);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 100);
}

TEST(SampleTest, WindowIconIsOne200By200TwentyFourBitImageWithItsMask) {
  const ByteView ico = WindowIcon();
  ASSERT_EQ(ico.size(), 125662u);  // 6 + 16 + 40 + 120000 + 5600
  EXPECT_EQ(Le16(ico, 0), 0);
  EXPECT_EQ(Le16(ico, 2), 1);  // icon
  EXPECT_EQ(Le16(ico, 4), 1);  // one image
  EXPECT_EQ(ico[6], 200);
  EXPECT_EQ(ico[7], 200);
  EXPECT_EQ(Le16(ico, 12), 24);
  // A colour row is 600 bytes; a mask row of 200 bits is 25 bytes padded to 28, and 200 of them
  // make 5600.
  EXPECT_EQ(Le32(ico, 14), 40u + 120000u + 5600u);
  // The image starts after the 6-byte directory header and its single 16-byte entry.
  EXPECT_EQ(Le32(ico, 18), 22u);
  EXPECT_EQ(Le32(ico, 22), 40u);
  EXPECT_EQ(Le32(ico, 26), 200u);
  EXPECT_EQ(Le32(ico, 30), 400u);  // colour rows and mask rows
  EXPECT_EQ(Le16(ico, 36), 24);
  const auto decoded = DecodePicture(ico);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 200);
  EXPECT_EQ(decoded->height, 200);
  // A mask bit of 0 everywhere leaves every pixel shown.
  EXPECT_TRUE(
      std::all_of(decoded->mask.begin(), decoded->mask.end(), [](auto m) { return m == 0; }));
}

}  // namespace
}  // namespace tavrin
