/*
 * Tests the GIF reader in four layers: parsing the block structure into a screen size and one
 * record per image, LZW decoding of an image's indices, drawing indices onto a screen buffer, and
 * decoding the first image as a picture. The records ParseGif returns hold offsets into the bytes
 * it was given, so DecodeGifIndices and DrawGifImage are always handed those same bytes again.
 * giflib serves twice: its decoder is the reference the decoded indices must match, and its own
 * encoder produces streams the test writer did not make. Tables of rows pin the error kind given
 * for damaged, cut or oversized input.
 */
#include "tool/picture/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/gif_writer.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

using test::gif_writer::GifBytes;
using test::gif_writer::GifImageSpec;
using test::gif_writer::GifSpec;
using test::gif_writer::TestIndices;
using test::gif_writer::TestPalette;
using test::gif_writer::WriteGif;
using Indices = std::vector<std::uint8_t>;

// ---- giflib as the reference decoder and as an encoder of its own -------

struct MemoryStream {
  // The stream reads from the vector it points to, so that vector must outlive the giflib handle
  // that holds this stream.
  const GifBytes* bytes;
  // Index of the next byte to hand out; it never goes past the vector's size.
  std::size_t pos = 0;
};

// giflib read callback: copies at most n bytes from the current position and returns how many it
// copied, so at the end of the data giflib gets a short count instead of bytes read past the
// vector.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
  auto* stream = static_cast<MemoryStream*>(gif->UserData);
  // pos never exceeds size, so the subtraction cannot wrap; with 3 bytes left and n = 10, count is
  // 3.
  auto count = std::min(static_cast<std::size_t>(n), stream->bytes->size() - stream->pos);
  std::memcpy(out, stream->bytes->data() + stream->pos, count);
  stream->pos += count;
  return static_cast<int>(count);
}

// giflib write callback: appends every byte giflib emits to the GifBytes given as UserData and
// reports all n as written.
int WriteToMemory(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<GifBytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// One image's rectangle and its indices in row order, width * height of them, as giflib gives them
// after de-interlacing.
struct ReferenceImage {
  int left, top, width, height;
  Indices indices;
};

// Every image as giflib decodes it (de-interlaced), or nothing on an error.
std::optional<std::vector<ReferenceImage>> GiflibDecode(const GifBytes& bytes) {
  // The stream lives on this stack frame; giflib keeps its address as UserData until DGifCloseFile
  // below.
  MemoryStream stream{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&stream, ReadFromMemory, &error);
  // A file giflib cannot even open, such as one with a wrong signature, gives nothing, and there
  // is no handle to close.
  if (gif == nullptr) return std::nullopt;
  // Stays empty unless DGifSlurp succeeds, so an error anywhere in the file gives nothing rather
  // than the images read before it.
  std::optional<std::vector<ReferenceImage>> images;
  if (DGifSlurp(gif) == GIF_OK) {
    images.emplace();
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& saved = gif->SavedImages[i];
      const GifImageDesc& d = saved.ImageDesc;
      auto* raster = saved.RasterBits;
      // RasterBits holds Width * Height indices already de-interlaced; they are copied because
      // closing the file frees them.
      images->push_back({d.Left, d.Top, d.Width, d.Height,
                         Indices(raster, raster + static_cast<std::size_t>(d.Width * d.Height))});
    }
  }
  // Closed on both paths, so giflib's memory is freed whether or not the slurp succeeded.
  DGifCloseFile(gif, &error);
  return images;
}

// One image written by giflib's own LZW encoder.
GifBytes GiflibEncode(int width, int height, int colours, const Indices& indices) {
  GifBytes out;
  int error = 0;
  // Every byte giflib writes goes through WriteToMemory into `out`, which is complete once
  // EGifCloseFile returns.
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  // Entry i gets red i, green 255 - i and blue i ^ 0x5A, the formula PaletteBgr spells out, so
  // drawn colours can be checked the same way; every case below passes a power of two for
  // `colours`.
  std::vector<GifColorType> colors(static_cast<std::size_t>(colours));
  for (int i = 0; i < colours; ++i) {
    colors[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i),
                                           static_cast<GifByteType>(255 - i),
                                           static_cast<GifByteType>(i ^ 0x5A)};
  }
  ColorMapObject* map = GifMakeMapObject(colours, colors.data());
  // Colour resolution 8 and background 0; the only colour table is this global one, so the image
  // descriptor below passes no local table.
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  // EGifPutLine takes a mutable pointer, so each row is copied out of the const indices first;
  // `indices` must hold width * height entries.
  Indices row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::copy_n(indices.begin() + y * width, width, row.begin());
    EGifPutLine(gif, row.data(), width);
  }
  // Closing flushes the last codes and the trailer into `out`; the map passed in stays the
  // caller's to free.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A one-image GIF whose image fills the screen from (0, 0) with a global table of `colours`
// entries; `indices` may be empty where a test sets codes or raw data instead.
GifSpec OneImage(int width, int height, Indices indices, int colours = 4) {
  GifSpec spec;
  spec.width = width;
  spec.height = height;
  spec.global_palette = TestPalette(colours);
  GifImageSpec image;
  image.width = width;
  image.height = height;
  image.indices = std::move(indices);
  spec.images.push_back(std::move(image));
  return spec;
}

// The B,G,R bytes of entry i of TestPalette.
std::vector<std::uint8_t> PaletteBgr(int i) {
  // Reversed from the palette's red, green, blue because pictures store B, G, R; entry 1 gives
  // {0x5B, 254, 1}.
  return {static_cast<std::uint8_t>(i ^ 0x5A), static_cast<std::uint8_t>(255 - i),
          static_cast<std::uint8_t>(i)};
}

// Assumes a 3-byte pixel layout: (2, 1) on a picture 4 wide starts at byte (1 * 4 + 2) * 3 = 18.
std::vector<std::uint8_t> PixelAt(const Picture& p, int x, int y) {
  auto at = static_cast<std::size_t>((y * p.width + x) * 3);
  return {p.bgr[at], p.bgr[at + 1], p.bgr[at + 2]};
}

// White is what the screen starts as wherever no image draws; black is what an index with no
// colour entry draws.
const std::vector<std::uint8_t> kWhite = {255, 255, 255};
const std::vector<std::uint8_t> kBlack = {0, 0, 0};

// ---- structure ---------------------------------------------------------

TEST(GifParseTest, ReadsScreenImagesAndTheirGraphicControl) {
  // A 20 x 10 screen with a 4-entry global table and two images that differ in every field the
  // parser reads, so each field can be checked against what was written.
  GifSpec spec;
  spec.width = 20;
  spec.height = 10;
  spec.global_palette = TestPalette(4);
  // A looping application block and a comment come before the first image.
  spec.extensions_before_first = {
      {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
      {0x21, 0xFE, 3, 'h', 'i', '!', 0}};
  GifImageSpec first;
  first.left = 1;
  first.top = 2;
  first.width = 5;
  first.height = 4;
  // 5 * 4 = 20 indices, each below 4, matching the global table.
  first.indices = TestIndices(5, 4, 4);
  first.graphic_control = true;
  first.delay_cs = 7;
  first.disposal = 2;
  // Disposal 2 is read back as kRestoreBackground below, and index 3 as transparent.
  first.transparent_index = 3;
  GifImageSpec second;
  second.width = 20;
  second.height = 10;
  second.interlaced = true;
  // The second image has a local 8-entry table, is interlaced and has no graphic control block of
  // its own.
  second.local_palette = TestPalette(8);
  second.indices = TestIndices(20, 10, 8);
  spec.images = {first, second};
  const GifBytes bytes = WriteGif(spec);

  // The records point into `bytes`, which the checks below index directly.
  auto gif = ParseGif(bytes);
  ASSERT_TRUE(gif) << DecodeErrorText(gif.error());
  EXPECT_EQ(gif->screen_width, 20);
  EXPECT_EQ(gif->screen_height, 10);
  ASSERT_EQ(gif->images.size(), 2u);

  const GifImage a = gif->images[0];
  EXPECT_EQ(a.left, 1);
  EXPECT_EQ(a.top, 2);
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.height, 4);
  EXPECT_FALSE(a.interlaced);
  EXPECT_EQ(a.delay_cs, 7);
  EXPECT_EQ(a.disposal, GifDisposal::kRestoreBackground);
  EXPECT_EQ(a.transparent_index, 3);
  // 13 is the 6-byte signature plus the 7-byte screen descriptor, so the global table begins right
  // there.
  EXPECT_EQ(a.palette_offset, 13u);  // right after the screen descriptor
  EXPECT_EQ(a.palette_entries, 4);
  // data_offset points at the code size byte; a 4-colour table gives 2.
  EXPECT_EQ(bytes[a.data_offset], 2);  // LZW minimum code size

  // The graphic control block covered the first image only.
  const GifImage b = gif->images[1];
  EXPECT_TRUE(b.interlaced);
  EXPECT_EQ(b.delay_cs, 0);
  EXPECT_EQ(b.disposal, GifDisposal::kNone);
  EXPECT_EQ(b.transparent_index, -1);
  EXPECT_EQ(b.palette_entries, 8);
  // Entries are 3 bytes each, so palette_offset + 3 is entry 1's red byte, which TestPalette sets
  // to 1.
  EXPECT_EQ(bytes[b.palette_offset + 3], 1);  // entry 1 of the local table: red 1
  EXPECT_EQ(bytes[b.data_offset], 3);

  // A graphic control block followed by plain text covers the text, not
  // the next image.
  const auto second_start = static_cast<std::ptrdiff_t>(b.palette_offset - 10);
  GifBytes with_text(bytes.begin(), bytes.begin() + second_start);
  with_text.insert(with_text.end(),
                   {0x21, 0xF9, 4,  0x05, 9, 0, 1, 0,  // graphic control
                    0x21, 0x01, 12, 0,    0, 0, 0, 20, 0, 10, 0, 8, 8, 0, 1, 2, 'h', 'i', 0});
  // The rest of the original GIF follows unchanged, starting with the second image's descriptor.
  with_text.insert(with_text.end(), bytes.begin() + second_start, bytes.end());
  gif = ParseGif(with_text);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->images.size(), 2u);
  // The second image still reads as having no graphic control: delay 0 and no transparent index.
  EXPECT_EQ(gif->images[1].delay_cs, 0);
  EXPECT_EQ(gif->images[1].transparent_index, -1);
}

// Once one image is parsed, later damage ends the image list without an error; damage before the
// first image gives an error by kind.
TEST(GifParseTest, StructureEdgesTable) {
  const GifBytes one = WriteGif(OneImage(3, 2, TestIndices(3, 2, 4)));
  GifSpec two_spec = OneImage(3, 2, TestIndices(3, 2, 4));
  two_spec.images.push_back(two_spec.images[0]);
  const GifBytes two = WriteGif(two_spec);
  // The cut and changed rows below count from this offset, where the second image's separator sits
  // in `two`.
  const std::size_t second_descriptor = one.size() - 1;  // where `one` had its trailer

  // Takes the bytes by value, so each row gets its own changed copy and `one` and `two` stay
  // whole.
  auto with = [](GifBytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
  };
  auto cut = [](const GifBytes& b, std::size_t n) {
    return GifBytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
  };
  // A screen and colour table with an empty image list, leaving only the trailer after them.
  GifSpec no_images = OneImage(3, 2, {});
  no_images.images.clear();

  struct Row {
    const char* name;
    GifBytes bytes;
    DecodeError error;  // kNone: parsed
    std::size_t images;
  };
  // Offsets used below: +10 after the descriptor is the descriptor alone without its code size
  // byte, +12 reaches one byte into the data; 13 + 12 is just past a 4-entry table; bytes 6 and 7
  // are the little-endian screen width and 8 and 9 the height, so 0x40 in the high bytes makes
  // 16384 x 16384.
  const Row rows[] = {
      {"two images", two, DecodeError::kNone, 2},
      {"no trailer keeps every image", cut(two, two.size() - 1), DecodeError::kNone, 2},
      {"an unknown block ends the GIF", with(two, second_descriptor, 0x99), DecodeError::kNone, 1},
      {"second descriptor cut short", cut(two, second_descriptor + 5), DecodeError::kNone, 1},
      {"second image without its code size byte", cut(two, second_descriptor + 10),
       DecodeError::kNone, 1},
      {"second image's data cut short is kept", cut(two, second_descriptor + 12),
       DecodeError::kNone, 2},
      {"no image but a trailer", WriteGif(no_images), DecodeError::kCorrupt, 0},
      {"nothing after the colour table", cut(one, 13 + 12), DecodeError::kTruncated, 0},
      {"colour table cut short", cut(one, 20), DecodeError::kTruncated, 0},
      {"screen descriptor cut short", cut(one, 11), DecodeError::kTruncated, 0},
      {"signature alone", cut(one, 6), DecodeError::kTruncated, 0},
      {"five bytes", cut(one, 5), DecodeError::kTooShort, 0},
      {"GIF88a", with(one, 4, '8'), DecodeError::kUnknownFormat, 0},
      {"screen width 0", with(with(one, 6, 0), 7, 0), DecodeError::kCorrupt, 0},
      {"screen 65535 wide", with(with(one, 6, 0xFF), 7, 0xFF), DecodeError::kTooLarge, 0},
      {"screen 16384 x 16384 pixels", with(with(with(with(one, 6, 0), 7, 0x40), 8, 0), 9, 0x40),
       DecodeError::kTooLarge, 0},
  };
  // error() is compared on every row, so on success it must give kNone.
  for (const Row& row : rows) {
    auto gif = ParseGif(row.bytes);
    EXPECT_EQ(gif.error(), row.error) << row.name;
    if (gif) {
      EXPECT_EQ(gif->images.size(), row.images) << row.name;
    }
  }
}

// Images past limits::kMaxGifFrames are dropped while parsing still succeeds.
TEST(GifParseTest, ImagesPastTheFrameLimitAreIgnored) {
  GifSpec spec = OneImage(1, 1, {1});
  // Three more than the limit, so the cut is visible in the count.
  spec.images.assign(limits::kMaxGifFrames + 3, spec.images[0]);
  auto gif = ParseGif(WriteGif(spec));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->images.size(), limits::kMaxGifFrames);
}

// ---- LZW against the source pixels and against giflib --------------------

struct RoundTrip {
  const char* name;
  int width;
  int height;
  int colours;
  bool interlaced = false;
  // A positive value overrides the code size the writer would derive from the palette.
  int min_code_size = 0;  // 0: from the palette
  // false makes the writer keep coding with a full table instead of sending a clear code.
  bool clear_when_full = true;
  // Seed for TestIndices, so each case's pixels can be reproduced.
  std::uint32_t seed = 1;
};

// Gives gtest the case name when printing a parameter instead of a byte dump.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class GifRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// Each case is checked twice: against the indices the writer encoded, and against giflib's
// decoding of the same bytes.
TEST_P(GifRoundTripTest, DecodesWhatWasEncodedAsGiflibDoes) {
  const RoundTrip& c = GetParam();
  GifSpec spec =
      OneImage(c.width, c.height, TestIndices(c.width, c.height, c.colours, c.seed), c.colours);
  spec.images[0].interlaced = c.interlaced;
  if (c.min_code_size > 0) spec.images[0].min_code_size = c.min_code_size;
  spec.images[0].clear_when_full = c.clear_when_full;
  const GifBytes bytes = WriteGif(spec);

  // The image record's offsets index into `bytes`, which is why the same vector goes to
  // DecodeGifIndices.
  auto gif = ParseGif(bytes);
  ASSERT_TRUE(gif);
  auto indices = DecodeGifIndices(bytes, gif->images[0]);
  ASSERT_TRUE(indices) << DecodeErrorText(indices.error());
  EXPECT_EQ(*indices, spec.images[0].indices);

  // giflib gives de-interlaced rows, so matching it requires the decoder to de-interlace too.
  auto reference = GiflibDecode(bytes);
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->size(), 1u);
  EXPECT_EQ(*indices, reference->front().indices);
}

// The cases cover the smallest code size 1, a code size larger than 4 colours need, long strings
// of one colour, a table that fills with and without clear codes, and interlaced images of one,
// five and odd numbers of rows.
INSTANTIATE_TEST_SUITE_P(
    Lzw, GifRoundTripTest,
    ::testing::Values(RoundTrip{"one_pixel", 1, 1, 2}, RoundTrip{"two_colours", 7, 3, 2},
                      RoundTrip{"code_size_1", 9, 5, 2, false, 1},
                      RoundTrip{"code_size_8_for_4_colours", 9, 5, 4, false, 8},
                      RoundTrip{"sixteen_colours", 33, 17, 16},
                      RoundTrip{"one_colour_long_strings", 200, 150, 1},
                      RoundTrip{"table_fills_and_clears", 300, 200, 256},
                      RoundTrip{"full_table_kept_without_clear", 300, 200, 256, false, 0, false},
                      RoundTrip{"full_table_few_colours", 400, 300, 3, false, 0, false, 7},
                      RoundTrip{"interlaced_one_row", 5, 1, 4, true},
                      RoundTrip{"interlaced_five_rows", 3, 5, 4, true},
                      RoundTrip{"interlaced_odd", 13, 17, 16, true},
                      RoundTrip{"interlaced_large", 120, 99, 256, true}),
    [](const ::testing::TestParamInfo<RoundTrip>& row) { return std::string(row.param.name); });

// Streams from giflib's own encoder, so the decoder is not only tested on what the test writer
// produces.
TEST(GifLzwTest, DecodesGiflibsOwnEncoding) {
  const struct {
    int width, height, colours;
  } cases[] = {{1, 1, 2}, {3, 3, 2}, {97, 61, 256}, {256, 256, 16}, {500, 40, 64}};
  for (const auto& c : cases) {
    const Indices source = TestIndices(c.width, c.height, c.colours, 3);
    // Every `colours` here is a power of two, as GiflibEncode's map needs.
    const GifBytes bytes = GiflibEncode(c.width, c.height, c.colours, source);
    auto gif = ParseGif(bytes);
    ASSERT_TRUE(gif);
    auto indices = DecodeGifIndices(bytes, gif->images[0]);
    ASSERT_TRUE(indices);
    EXPECT_EQ(*indices, source) << c.width << "x" << c.height;
  }
}

// ---- damaged code streams ------------------------------------------------

TEST(GifLzwTest, DamagedDataTable) {
  // A 4 x 2 image of 4 colours: clear code 4, end code 5, first free entry 6.
  // An image is whole when its data yields every pixel; data that ends, or
  // turns to nonsense, before the last pixel gives nothing.
  using Codes = std::vector<std::uint32_t>;
  struct Row {
    const char* name;
    int min_code_size;
    // Codes for the writer to pack at min_code_size; each row sets either these or `data`.
    std::optional<Codes> codes;
    // Raw data bytes written as they are.
    std::optional<GifBytes> data;
    int transparent_index;
    DecodeError error;  // kNone: decoded to `expected`
    Indices expected;
  };
  // The "whole" row's codes packed at code size 2, reused raw for the cut and code-size rows.
  const GifBytes whole = test::gif_writer::PackCodes({4, 1, 2, 3, 0, 1, 2, 3, 0, 5}, 2);
  // Traces: "table strings" makes entry 6 = 1,2, then code 6 makes 7 = 2,1, code 7 makes 8 =
  // 1,2,2, giving nine pixels of which the first eight count; "code of the entry being defined"
  // reads 6 before it exists as 1 plus its own first pixel, 1,1; after the clear in "clear code
  // resets a grown width" the table starts again at 6, so 7 is again the entry being defined,
  // 3,3,3.
  const Row rows[] = {
      {"whole",
       2,
       Codes{4, 1, 2, 3, 0, 1, 2, 3, 0, 5},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 3, 0, 1, 2, 3, 0}},
      {"no clear code first",
       2,
       Codes{1, 2, 3, 0, 1, 2, 3, 0, 5},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 3, 0, 1, 2, 3, 0}},
      {"table strings",
       2,
       Codes{4, 1, 2, 6, 7, 8, 5},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 1, 2, 2, 1, 1, 2}},
      {"code of the entry being defined",
       2,
       Codes{4, 1, 6, 7, 6, 5},
       {},
       -1,
       DecodeError::kNone,
       Indices(8, 1)},
      {"clear code resets a grown width",
       2,
       Codes{4, 1, 2, 3, 0, 4, 3, 3, 7, 5},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 3, 0, 3, 3, 3, 3}},
      {"no end code after the last pixel",
       2,
       Codes{4, 1, 2, 3, 0, 1, 2, 3, 0},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 3, 0, 1, 2, 3, 0}},
      {"more pixels than the image",
       2,
       Codes{4, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 5},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 3, 0, 1, 2, 3, 0}},
      {"nonsense after the last pixel is not read",
       2,
       Codes{4, 1, 2, 3, 0, 1, 2, 3, 0, 15},
       {},
       -1,
       DecodeError::kNone,
       {1, 2, 3, 0, 1, 2, 3, 0}},
      {"last string runs past the image",
       2,
       Codes{4, 3, 3, 6, 7, 8, 5},
       {},
       -1,
       DecodeError::kNone,
       Indices(8, 3)},
      // Damaged: nothing, whatever came before the damage.
      {"code beyond the table", 2, Codes{4, 1, 2, 3, 9, 1, 5}, {}, -1, DecodeError::kCorrupt, {}},
      {"code beyond the table, transparent index",
       2,
       Codes{4, 1, 2, 3, 9, 1, 5},
       {},
       2,
       DecodeError::kCorrupt,
       {}},
      {"table code right after a clear", 2, Codes{4, 6, 1, 5}, {}, -1, DecodeError::kCorrupt, {}},
      {"end code early", 2, Codes{4, 1, 2, 5, 3, 3}, {}, -1, DecodeError::kTruncated, {}},
      {"data ends half-way", 2, Codes{4, 1, 2, 3, 0}, {}, -1, DecodeError::kTruncated, {}},
      {"data cut inside a code",
       2,
       {},
       GifBytes(whole.begin(), whole.begin() + 1),
       3,
       DecodeError::kTruncated,
       {}},
      {"no data at all", 2, {}, GifBytes{}, 2, DecodeError::kTruncated, {}},
      {"minimum code size 0", 0, {}, whole, -1, DecodeError::kCorrupt, {}},
      {"minimum code size 9", 9, {}, whole, -1, DecodeError::kCorrupt, {}},
      {"minimum code size 12", 12, {}, whole, -1, DecodeError::kCorrupt, {}},
      {"minimum code size 255", 255, {}, whole, -1, DecodeError::kCorrupt, {}},
  };
  // Each row is a 4 x 2 image; a graphic control block is added only for rows with a transparent
  // index, which must not change the error.
  for (const Row& row : rows) {
    GifSpec spec = OneImage(4, 2, {});
    GifImageSpec& image = spec.images[0];
    image.min_code_size = row.min_code_size;
    image.codes = row.codes;
    image.data = row.data;
    // Rows with a transparent index show that it does not turn damaged data into a partial image.
    if (row.transparent_index >= 0) {
      image.graphic_control = true;
      image.transparent_index = row.transparent_index;
    }
    const GifBytes bytes = WriteGif(spec);
    auto gif = ParseGif(bytes);
    ASSERT_TRUE(gif) << row.name;
    auto indices = DecodeGifIndices(bytes, gif->images[0]);
    EXPECT_EQ(indices.error(), row.error) << row.name;
    if (indices) {
      EXPECT_EQ(*indices, row.expected) << row.name;
    }
  }
}

// With code size 1, codes 1 then 0 define entry 4 as 1,0; code 4 gives 1,0 again, so 1,0,1,0 cut
// to the three pixels gives {1, 0, 1}.
TEST(GifLzwTest, MinimumCodeSizeOneDecodesTwoColours) {
  using Codes = std::vector<std::uint32_t>;
  // Clear code 2, end code 3; codes start 2 bits wide.
  GifSpec spec = OneImage(3, 1, {}, 2);
  spec.images[0].min_code_size = 1;
  spec.images[0].codes = Codes{2, 1, 0, 4, 3};
  const GifBytes bytes = WriteGif(spec);
  auto indices = DecodeGifIndices(bytes, ParseGif(bytes)->images[0]);
  ASSERT_TRUE(indices);
  EXPECT_EQ(*indices, (Indices{1, 0, 1}));
}

// Zero width or height decodes to no pixels without reading data; together with the 16384 x 4096
// image in the cut-short table, these rows put the refusal between 16384 x 4096 and 16384 x 4097,
// and a width of 16385 is refused even one row high.
TEST(GifLzwTest, ImageSizesTable) {
  struct Row {
    const char* name;
    int width, height;
    DecodeError error;
    std::size_t pixels;
  };
  const Row rows[] = {
      {"zero width", 0, 5, DecodeError::kNone, 0},
      {"zero height", 5, 0, DecodeError::kNone, 0},
      {"65535 x 65535", 65535, 65535, DecodeError::kTooLarge, 0},
      {"16385 x 1", 16385, 1, DecodeError::kTooLarge, 0},
      {"16384 x 4097", 16384, 4097, DecodeError::kTooLarge, 0},
  };
  for (const Row& row : rows) {
    GifSpec spec = OneImage(4, 4, {});
    spec.images[0].width = row.width;
    spec.images[0].height = row.height;
    // Clear, one pixel, end: too few pixels for any nonzero size here, so only rows that need no
    // pixels can succeed.
    spec.images[0].codes = std::vector<std::uint32_t>{4, 1, 5};
    const GifBytes bytes = WriteGif(spec);
    auto gif = ParseGif(bytes);
    ASSERT_TRUE(gif) << row.name;
    auto indices = DecodeGifIndices(bytes, gif->images[0]);
    EXPECT_EQ(indices.error(), row.error) << row.name;
    if (indices) {
      EXPECT_EQ(indices->size(), row.pixels) << row.name;
    }
  }
}

// A cut-short image is reported as truncated rather than given partly filled, whether large or
// interlaced.
TEST(GifLzwTest, CutShortImagesGiveNothingTable) {
  // A huge image with three pixels of data, and an interlaced one whose
  // stored rows stop half-way (2 x 8: rows come as 0, 4, 2, 6, 1, 3, 5, 7).
  struct Row {
    const char* name;
    int width, height;
    bool interlaced;
    std::vector<std::uint32_t> codes;
  };
  // The interlaced row's six pixels fill three 2-pixel rows out of eight.
  const Row rows[] = {
      {"largest image, three pixels", 16384, 4096, false, {4, 1, 2, 3}},
      {"interlaced, three rows of eight", 2, 8, true, {4, 1, 1, 2, 2, 3, 3}},
  };
  for (const Row& row : rows) {
    GifSpec spec = OneImage(1, 1, {}, 4);
    spec.images[0].width = row.width;
    spec.images[0].height = row.height;
    spec.images[0].interlaced = row.interlaced;
    spec.images[0].codes = row.codes;
    const GifBytes bytes = WriteGif(spec);
    auto gif = ParseGif(bytes);
    ASSERT_TRUE(gif) << row.name;
    EXPECT_EQ(DecodeGifIndices(bytes, gif->images[0]).error(), DecodeError::kTruncated) << row.name;
  }
}

// Each image is decoded fresh and through the shared scratch, and both must agree on the error and
// on every index.
TEST(GifLzwTest, AScratchUsedForManyImagesGivesWhatAFreshOneGives) {
  // One scratch decodes images of changing sizes, interlaced and not, whole
  // and damaged, twice over: nothing an earlier image left in its memory may
  // show in a later one (a damaged image's unreached pixels take the fill,
  // not what was there before).
  using Codes = std::vector<std::uint32_t>;
  GifSpec spec;
  spec.width = 64;
  spec.height = 50;
  spec.global_palette = TestPalette(256);
  // Seeds TestIndices with the image's position plus one, so no two images have the same pixels.
  auto add = [&spec](int width, int height, auto&& change) {
    GifImageSpec image;
    image.width = width;
    image.height = height;
    image.indices =
        TestIndices(width, height, 256, static_cast<std::uint32_t>(spec.images.size() + 1));
    change(image);
    spec.images.push_back(std::move(image));
  };
  add(40, 30, [](GifImageSpec&) {});
  add(40, 30, [](GifImageSpec& i) {  // stops at a code beyond the table
    // With 256 colours the clear code is 256; 4000 is far past any entry defined by then.
    i.codes = Codes{256, 1, 2, 3, 4000, 5};
    i.graphic_control = true;
    i.transparent_index = 7;
  });
  add(12, 9, [](GifImageSpec& i) { i.interlaced = true; });
  add(40, 30, [](GifImageSpec& i) {  // interlaced and cut short
    i.interlaced = true;
    // Interlaced and only three pixels long, so decoding stops after the scratch already held the
    // earlier images' larger buffers.
    i.codes = Codes{256, 9, 9, 9};
  });
  // A zero-sized image: clear then end code 257.
  add(0, 0, [](GifImageSpec& i) { i.codes = Codes{256, 257}; });
  add(40, 30, [](GifImageSpec& i) { i.data = GifBytes{}; });
  add(64, 50, [](GifImageSpec&) {});
  // Code size 9 is refused as corrupt, as in the damaged-data table.
  add(8, 8, [](GifImageSpec& i) { i.min_code_size = 9; });
  const GifBytes bytes = WriteGif(spec);
  auto gif = ParseGif(bytes);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->images.size(), spec.images.size());

  // One scratch for both laps, so every image is decoded after every other has left its memory
  // behind.
  GifScratch scratch;
  for (int lap = 0; lap < 2; ++lap) {
    for (std::size_t i = 0; i < gif->images.size(); ++i) {
      const auto fresh = DecodeGifIndices(bytes, gif->images[i]);
      // The result is a range over the scratch's memory, copied into Indices before comparing.
      const auto reused = DecodeGifIndicesInto(bytes, gif->images[i], scratch);
      ASSERT_EQ(reused.error(), fresh.error()) << "image " << i << ", lap " << lap;
      if (!fresh) continue;
      EXPECT_EQ(Indices(reused->begin(), reused->end()), *fresh)
          << "image " << i << ", lap " << lap;
    }
  }
  // The last image has code size 9, so the fresh decoding fails too; the loop's `continue` skips
  // it.
  EXPECT_FALSE(DecodeGifIndices(bytes, gif->images.back())) << "the last image is refused";
}

// A scratch handed on to another owner leaves a working one behind: the
// player that gave it away may still decode.
TEST(GifLzwTest, AScratchMovedFromStillDecodes) {
  // A 7 x 5 image of 4 colours, decoded once before the move so the scratch holds memory to hand
  // on.
  const GifSpec spec = OneImage(7, 5, TestIndices(7, 5, 4));
  const GifBytes bytes = WriteGif(spec);
  const GifImage image = ParseGif(bytes)->images[0];
  GifScratch scratch;
  ASSERT_TRUE(DecodeGifIndicesInto(bytes, image, scratch));
  // Both the new owner and the moved-from scratch must decode the same image afterwards.
  GifScratch taken = std::move(scratch);
  for (GifScratch* used : {&taken, &scratch}) {
    const auto indices = DecodeGifIndicesInto(bytes, image, *used);
    ASSERT_TRUE(indices);
    EXPECT_EQ(Indices(indices->begin(), indices->end()), spec.images[0].indices);
  }
}

// ---- drawing ---------------------------------------------------------------

TEST(GifDrawTest, DrawsClippedSkipsTransparentAndBlackensUnknownIndices) {
  // A 3 x 2 image at (3, 1) on a 5 x 2 screen: only its left 2 x 1 shows.
  GifSpec spec = OneImage(5, 2, {}, 2);
  // At (3, 1) on a 5 x 2 screen, image row 0 lands on screen row 1 and row 1 falls off; columns 0
  // and 1 land on x 3 and 4 and column 2 falls off, so only indices 1 and 3 show.
  spec.images[0].left = 3;
  spec.images[0].top = 1;
  spec.images[0].width = 3;
  spec.images[0].height = 2;
  spec.images[0].indices = {1, 3, 0, 0, 0, 0};
  const GifBytes bytes = WriteGif(spec);
  GifImage image = ParseGif(bytes)->images[0];

  // Filled with 7 so any pixel left untouched stands out; the braces give buffer, width, height
  // and bytes per pixel.
  std::vector<std::uint8_t> screen(5 * 2 * 3, 7);
  DrawGifImage(bytes, image, spec.images[0].indices, {screen, 5, 2, 3});
  std::vector<std::uint8_t> expected(5 * 2 * 3, 7);
  // Writes a B,G,R triple into the expected 5-wide, 3-byte screen at (x, y).
  auto set = [&](int x, int y, const std::vector<std::uint8_t>& bgr) {
    std::copy(bgr.begin(), bgr.end(), expected.begin() + (y * 5 + x) * 3);
  };
  set(3, 1, PaletteBgr(1));
  set(4, 1, kBlack);  // index 3 of a 2-colour table
  EXPECT_EQ(screen, expected);

  // With index 1 transparent it leaves the screen alone there.
  image.transparent_index = 1;
  std::fill(screen.begin(), screen.end(), 7);
  DrawGifImage(bytes, image, spec.images[0].indices, {screen, 5, 2, 3});
  set(3, 1, {7, 7, 7});
  EXPECT_EQ(screen, expected);

  // Without any colour table every index is black; on a 4-byte screen the
  // drawn pixels turn opaque.
  image.palette_entries = 0;
  image.transparent_index = -1;
  // A 4-byte screen starting at 255 everywhere shows which bytes drawing changes.
  std::vector<std::uint8_t> bgrt(5 * 2 * 4, 255);
  DrawGifImage(bytes, image, spec.images[0].indices, {bgrt, 5, 2, 4});
  std::vector<std::uint8_t> expected_bgrt(5 * 2 * 4, 255);
  // The two drawn pixels, (3, 1) and (4, 1), start at byte (1 * 5 + 3) * 4 = 32; their 8 bytes
  // become black with the fourth byte 0.
  std::fill_n(expected_bgrt.begin() + (1 * 5 + 3) * 4, 8, 0);
  EXPECT_EQ(bgrt, expected_bgrt);
}

// Each call breaks one agreement between indices, image and screen, and none of them may write
// anything.
TEST(GifDrawTest, MismatchedSpansDrawNothing) {
  GifSpec spec = OneImage(2, 2, TestIndices(2, 2, 4));
  const GifBytes bytes = WriteGif(spec);
  const GifImage image = ParseGif(bytes)->images[0];
  const Indices indices = spec.images[0].indices;
  const Indices short_indices(3, 1);
  std::vector<std::uint8_t> screen(2 * 2 * 3, 7);
  const std::vector<std::uint8_t> untouched = screen;
  DrawGifImage(bytes, image, short_indices, {screen, 2, 2, 3});
  EXPECT_EQ(screen, untouched);
  DrawGifImage(bytes, image, indices, {std::span(screen).first(11), 2, 2, 3});
  EXPECT_EQ(screen, untouched);
  DrawGifImage(bytes, image, indices, {screen, -2, 2, 3});
  EXPECT_EQ(screen, untouched);
  // 2 * 3 * 2 = 12 matches the buffer's size, so only the channel count is wrong.
  DrawGifImage(bytes, image, indices, {screen, 2, 3, 2});  // 2 channels: neither kind
  EXPECT_EQ(screen, untouched);
  // A colour table that lies past the end of the bytes draws black.
  GifImage beyond = image;
  // The table runs past the end of the bytes, so all four pixels draw black and the 12 bytes
  // become 0.
  beyond.palette_offset = bytes.size() - 2;
  DrawGifImage(bytes, beyond, indices, {screen, 2, 2, 3});
  EXPECT_EQ(screen, Indices(12, 0));
}

// ---- the first image as a picture ------------------------------------------

TEST(GifDecodeTest, FirstImageOnAWhiteScreenMatchesGiflib) {
  // A 30 x 20 screen with a 21 x 13 image at (4, 3) whose index 5 is transparent.
  GifSpec spec;
  spec.width = 30;
  spec.height = 20;
  spec.global_palette = TestPalette(16);
  GifImageSpec first;
  first.left = 4;
  first.top = 3;
  first.width = 21;
  first.height = 13;
  first.indices = TestIndices(21, 13, 16, 9);
  first.graphic_control = true;
  first.transparent_index = 5;
  // The second image is all index 1 at (0, 0), so drawing it too would break the comparison below.
  GifImageSpec second = first;
  second.left = 0;
  second.top = 0;
  second.indices = Indices(21 * 13, 1);
  spec.images = {first, second};
  const GifBytes bytes = WriteGif(spec);

  auto picture = DecodeGif(bytes);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->format, PictureFormat::kGif);
  EXPECT_EQ(picture->width, 30);
  EXPECT_EQ(picture->height, 20);
  // The transparent index gives no mask: those pixels simply keep the white screen.
  EXPECT_FALSE(picture->HasMask());

  auto reference = GiflibDecode(bytes);
  ASSERT_TRUE(reference);
  const ReferenceImage& ref = reference->front();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      std::vector<std::uint8_t> expected = kWhite;
      // Outside the image's rectangle the screen stays white; inside, every index except 5 takes
      // its palette colour.
      if (x >= ref.left && x < ref.left + ref.width && y >= ref.top && y < ref.top + ref.height) {
        int index = ref.indices[static_cast<std::size_t>((y - ref.top) * ref.width + x - ref.left)];
        if (index != 5) expected = PaletteBgr(index);
      }
      ASSERT_EQ(PixelAt(*picture, x, y), expected) << x << "," << y;
    }
  }

  // DecodePicture hands GIFs to the same decoder.
  auto via_dispatch = DecodePicture(bytes);
  // DecodePicture must give the same bytes as DecodeGif for a GIF.
  ASSERT_TRUE(via_dispatch);
  EXPECT_EQ(via_dispatch->bgr, picture->bgr);
}

TEST(GifDecodeTest, ImageReachingPastTheScreenIsClipped) {
  // A 6 x 6 image at (2, 1) on a 4 x 3 screen: only x 2 to 3 and y 1 to 2 show.
  GifSpec spec = OneImage(4, 3, Indices(6 * 6, 2));
  spec.images[0].left = 2;
  spec.images[0].top = 1;
  spec.images[0].width = 6;
  spec.images[0].height = 6;
  auto picture = DecodeGif(WriteGif(spec));
  ASSERT_TRUE(picture);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(PixelAt(*picture, x, y), (x >= 2 && y >= 1) ? PaletteBgr(2) : kWhite)
          << x << "," << y;
    }
  }

  // Wholly outside, or of zero size: a white screen.
  spec.images[0].left = 4;
  // left 4 equals the screen width, so no column of the image lands on the screen.
  picture = DecodeGif(WriteGif(spec));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, Indices(4 * 3 * 3, 255));
  spec.images[0].left = 0;
  // Zero width draws nothing, and the picture is still given.
  spec.images[0].width = 0;
  picture = DecodeGif(WriteGif(spec));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, Indices(4 * 3 * 3, 255));
}

// The picture comes from the first image only; it is refused even though the second image is
// whole.
TEST(GifDecodeTest, FirstImageThatCannotBeDecodedGivesNothing) {
  GifSpec spec = OneImage(4, 2, TestIndices(4, 2, 4));
  spec.images.push_back(spec.images[0]);
  // Code size 12 makes the first image corrupt.
  spec.images[0].min_code_size = 12;
  EXPECT_EQ(DecodeGif(WriteGif(spec)).error(), DecodeError::kCorrupt);
}

// A GIF cut at every length never crashes: it gives nothing, or exactly
// what the whole GIF gives; an image either decodes whole or not at all.
TEST(GifDecodeTest, CutAtEveryLength) {
  // Three images, the third a repeat of the first, with a transparent index, an interlaced second
  // image and a local table, so cuts fall inside every kind of block.
  GifSpec spec;
  spec.width = 23;
  spec.height = 17;
  spec.global_palette = TestPalette(32);
  GifImageSpec first;
  first.left = 2;
  first.top = 1;
  first.width = 19;
  first.height = 15;
  first.indices = TestIndices(19, 15, 32, 5);
  first.graphic_control = true;
  first.delay_cs = 4;
  first.transparent_index = 7;
  GifImageSpec second;
  second.width = 23;
  second.height = 17;
  second.interlaced = true;
  second.local_palette = TestPalette(4);
  second.indices = TestIndices(23, 17, 4, 6);
  // Repeating the first image means a cut can fall inside a third image that is otherwise whole.
  spec.images = {first, second, first};
  const GifBytes bytes = WriteGif(spec);
  // The whole file's results are what every cut may either give exactly or not give at all.
  const GifFile whole = *ParseGif(bytes);
  const Picture whole_picture = *DecodeGif(bytes);
  std::vector<Indices> whole_indices;
  for (const GifImage& image : whole.images)
    whole_indices.push_back(*DecodeGifIndices(bytes, image));

  // Every prefix, from empty up to the whole file.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const GifBytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    auto gif = ParseGif(part);
    auto picture = DecodeGif(part);
    // When the structure cannot be parsed, the picture cannot be decoded either.
    if (!gif) {
      EXPECT_FALSE(picture) << n;
      continue;
    }
    // The picture exists exactly when the first image decodes on its own.
    EXPECT_EQ(picture.has_value(), DecodeGifIndices(part, gif->images[0]).has_value()) << n;
    ASSERT_LE(gif->images.size(), 3u) << n;
    for (std::size_t i = 0; i < gif->images.size(); ++i) {
      const GifImage& image = gif->images[i];
      // Parsing a prefix finds the images present at the same offsets as in the whole file.
      EXPECT_EQ(image.data_offset, whole.images[i].data_offset) << n;
      auto indices = DecodeGifIndices(part, image);
      if (indices) {
        EXPECT_EQ(*indices, whole_indices[i]) << "image " << i << " cut at " << n;
      } else {
        // A cut image may fail only as truncated, never as corrupt.
        EXPECT_EQ(indices.error(), DecodeError::kTruncated) << "image " << i << " cut at " << n;
      }
    }
    if (picture) {
      EXPECT_EQ(picture->bgr, whole_picture.bgr) << n;
    }
  }
}

}  // namespace
}  // namespace tavrin
