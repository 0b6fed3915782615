// GIF and PNG decoding against the libraries people would otherwise use.
//
// GIF: a 100-frame 500 x 500 animation (written by giflib's encoder, so the
// code stream is not ours), every frame decoded and drawn onto the screen:
// ParseGif + DecodeGifIndices + DrawGifImage, as the picture box plays it.
// Peers: giflib's DGifSlurp alone (decoding only), DGifSlurp plus drawing
// each frame, and stb_image's GIF loader (which composes every frame).
//
// PNG: a 100 x 100 RGBA picture, the overlays' kind, through
// DecodeObjectPicture against libpng called directly with no transform.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <stb_image.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "tool/picture/gif.h"
#include "tool/picture/object_picture.h"
#include "tool/picture/png_writer.h"

namespace tavrin {
namespace {

// Width and height of both the animation's screen and each of its frames; every screen buffer
// below is kSide * kSide pixels of three bytes each, in blue, green, red order.
constexpr int kSide = 500;
// StbDecode aborts unless stb_image reports exactly this many frames.
constexpr int kFrames = 100;

// ---- the animation --------------------------------------------------------------

int WriteToBytes(GifFileType* gif, const GifByteType* data, int n) {
  // giflib's output callback: UserData is the Bytes given to EGifOpen. Returning n tells the
  // encoder that the whole write succeeded.
  static_cast<Bytes*>(gif->UserData)
      ->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + n);
  return n;
}

// Smooth areas that move from frame to frame, with speckles of noise: long
// and short strings for the LZW coder alike.
Bytes MakeAnimation() {
  Bytes out;
  int error = 0;
  // `out` becomes the encoder's UserData, so every byte giflib writes lands in it through
  // WriteToBytes.
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  std::vector<GifColorType> colours(256);
  // Entry i is red i, green 255 - i, blue i * 7 cut to a byte; for example i = 40 gives 40, 215,
  // 24, since 280 wraps to 24.
  for (int i = 0; i < 256; ++i) {
    colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i),
                                            static_cast<GifByteType>(255 - i),
                                            static_cast<GifByteType>(i * 7)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  // Asks for GIF89, which the graphics control extensions written for each frame need.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
  // One generator state runs through all frames, so the noise differs from frame to frame while
  // the whole file stays the same from run to run.
  std::uint32_t state = 12345;
  std::vector<GifByteType> row(kSide);
  for (int f = 0; f < kFrames; ++f) {
    GraphicsControlBlock control{};
    // Each frame stays on the screen after its delay of 4 hundredths of a second.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = 4;
    // Odd frames mark index 255 transparent and even frames have no transparent index, so the
    // drawing code meets both cases.
    control.TransparentColor = f % 2 ? 255 : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    // Every frame covers the whole screen at 0, 0, is not interlaced and has no colour map of its
    // own, so it uses the global one.
    EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        state = state * 1664525u + 1013904223u;
        // When the top five bits of the state are zero (about 1 pixel in 32), the pixel is a noise
        // byte; otherwise it is a gradient that shifts with f. Example: x = 60, y = 40, f = 0
        // gives 10 + 10 + 0 = 20. Larger sums wrap when cast to a byte.
        int v = (state >> 27) == 0 ? static_cast<int>(state >> 8)
                                   : (x + f * 5) / 6 + (y + f) / 4 + ((x * y) >> 12);
        row[static_cast<std::size_t>(x)] = static_cast<GifByteType>(v);
      }
      EGifPutLine(gif, row.data(), kSide);
    }
  }
  // Closing writes the trailer and frees `gif`; the colour map is freed only after that.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// ---- ours ------------------------------------------------------------------------

void DecodeAllFrames(ByteView bytes, std::vector<std::uint8_t>& screen) {
  auto gif = ParseGif(bytes);
  // Aborting on failure keeps a decoder that fails early from being timed as fast.
  if (!gif) std::abort();
  // Frames are drawn in file order onto the same screen, which also carries over from one call to
  // the next.
  for (const GifImage& image : gif->images) {
    auto indices = DecodeGifIndices(bytes, image);
    if (!indices) std::abort();
    DrawGifImage(bytes, image, *indices, {screen, gif->screen_width, gif->screen_height, 3});
  }
}

// ---- giflib ---------------------------------------------------------------------

struct Reading {
  // The source that ReadFromBytes serves, together with its read position.
  const Bytes* bytes;
  std::size_t pos;
};

int ReadFromBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* reading = static_cast<Reading*>(gif->UserData);
  // Clamps the read to what is left, so at the end of the data giflib receives a short count
  // instead of reading past the buffer.
  auto count = std::min(static_cast<std::size_t>(n), reading->bytes->size() - reading->pos);
  std::memcpy(out, reading->bytes->data() + reading->pos, count);
  reading->pos += count;
  return static_cast<int>(count);
}

// DGifSlurp, then, when `screen` is given, each frame drawn onto it as an
// application would: its colour map, its place, its transparent colour.
void GiflibDecode(const Bytes& bytes, std::vector<std::uint8_t>* screen) {
  Reading reading{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reading, ReadFromBytes, &error);
  // A failed open or slurp aborts the whole benchmark instead of timing a partial decode.
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) std::abort();
  if (screen != nullptr) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      // A frame's own colour map takes precedence over the global one.
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      GraphicsControlBlock control{};
      // The preset keeps a frame that has no graphics control block opaque.
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &control);
      // Rows and columns are clipped to both the frame and the screen; y - d.Top and x - d.Left
      // index the frame's own raster.
      for (int y = std::max(d.Top, 0); y < std::min(d.Top + d.Height, gif->SHeight); ++y) {
        const GifByteType* from = image.RasterBits + (y - d.Top) * d.Width;
        std::uint8_t* to = screen->data() + static_cast<std::size_t>(y * gif->SWidth) * 3;
        for (int x = std::max(d.Left, 0); x < std::min(d.Left + d.Width, gif->SWidth); ++x) {
          int index = from[x - d.Left];
          // Transparent indices and indices past the map leave the screen pixel as it was.
          if (index == control.TransparentColor || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          std::uint8_t* p = to + x * 3;
          // Stored blue first, the same order as the screen that DecodeAllFrames draws on.
          p[0] = c.Blue;
          p[1] = c.Green;
          p[2] = c.Red;
        }
      }
    }
  }
  // Frees the decoded frames along with the handle.
  DGifCloseFile(gif, &error);
}

void StbDecode(const Bytes& bytes) {
  int* delays = nullptr;
  int width = 0, height = 0, frames = 0, channels = 0;
  // Requests four channels; stb_image returns every frame composed, frames * width * height * 4
  // bytes in a single block.
  stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays,
                                              &width, &height, &frames, &channels, 4);
  if (pixels == nullptr || frames != kFrames) std::abort();
  stbi_image_free(pixels);
  // The delay array is allocated apart from the pixels and is freed on its own.
  std::free(delays);
}

// ---- PNG ------------------------------------------------------------------------

// An overlay-like picture: a soft shape with an alpha edge on a clear field.
Bytes MakePng() {
  constexpr int kPng = 100;
  std::vector<std::uint8_t> pixels(kPng * kPng * 4);
  for (int y = 0; y < kPng; ++y) {
    for (int x = 0; x < kPng; ++x) {
      std::uint8_t* p = pixels.data() + (y * kPng + x) * 4;
      int d = (x - 70) * (x - 70) + (y - 70) * (y - 70);
      p[0] = static_cast<std::uint8_t>(200 + x / 4);
      p[1] = static_cast<std::uint8_t>(30 + y);
      p[2] = static_cast<std::uint8_t>(x ^ y);
      // Opaque inside squared distance 500 from (70, 70), fading to clear at 900. Example: d = 700
      // gives 200 * 255 / 400 = 127.
      p[3] = static_cast<std::uint8_t>(d < 500 ? 255 : d < 900 ? (900 - d) * 255 / 400 : 0);
    }
  }
  Bytes png = tavrin::png_writer::WriteRgbaPng(pixels.data(), kPng, kPng);
  if (png.empty()) std::abort();
  return png;
}

struct PngReading {
  const Bytes* bytes;
  std::size_t pos;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* reading = static_cast<PngReading*>(png_get_io_ptr(png));
  // libpng needs exactly n bytes; a short source raises png_error, which jumps back to the setjmp
  // in LibpngRead.
  if (n > reading->bytes->size() - reading->pos) png_error(png, "short");
  std::memcpy(out, reading->bytes->data() + reading->pos, n);
  reading->pos += n;
}

bool LibpngRead(const Bytes& bytes, std::vector<std::uint8_t>* pixels,
                std::vector<png_bytep>* rows) {
  PngReading reading{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Any libpng error later in this function returns here with a nonzero value; the structs are
  // freed and the caller gets false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reading, ReadPngBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // No transform is requested, so the buffer assumes four bytes per pixel.
  pixels->resize(std::size_t{width} * height * 4);
  rows->resize(height);
  // Each row pointer aims into the one contiguous buffer.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = pixels->data() + std::size_t{y} * width * 4;
  png_read_image(png, rows->data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// What a caller of libpng pays: the output allocated per picture too.
void LibpngDecode(const Bytes& bytes) {
  // Fresh vectors on every call, so allocating the output is part of the measured cost.
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (!LibpngRead(bytes, &pixels, &rows)) std::abort();
  benchmark::DoNotOptimize(pixels.data());
}

const Bytes& Animation() {
  // Built on first use and then reused by every benchmark and by the summary.
  static const Bytes bytes = MakeAnimation();
  return bytes;
}
const Bytes& Png() {
  static const Bytes bytes = MakePng();
  return bytes;
}

// ---- Google Benchmark cases ------------------------------------------------------

void BM_OursGifAllFrames(benchmark::State& state) {
  // White at the start; frames pile onto it across iterations.
  std::vector<std::uint8_t> screen(kSide * kSide * 3, 255);
  for (auto _ : state) DecodeAllFrames(Animation(), screen);
}
BENCHMARK(BM_OursGifAllFrames)->Unit(benchmark::kMillisecond);

void BM_Peer_GiflibSlurp(benchmark::State& state) {
  // A null screen measures giflib's decoding alone.
  for (auto _ : state) GiflibDecode(Animation(), nullptr);
}
BENCHMARK(BM_Peer_GiflibSlurp)->Unit(benchmark::kMillisecond);

void BM_Peer_GiflibSlurpAndDraw(benchmark::State& state) {
  std::vector<std::uint8_t> screen(kSide * kSide * 3, 255);
  for (auto _ : state) GiflibDecode(Animation(), &screen);
}
BENCHMARK(BM_Peer_GiflibSlurpAndDraw)->Unit(benchmark::kMillisecond);

void BM_Peer_StbGif(benchmark::State& state) {
  for (auto _ : state) StbDecode(Animation());
}
BENCHMARK(BM_Peer_StbGif)->Unit(benchmark::kMillisecond);

void BM_OursPngObject(benchmark::State& state) {
  for (auto _ : state) {
    auto picture = DecodeObjectPicture(Png());
    if (!picture) std::abort();
    // Keeps the decoded pixels observable so the decode cannot be optimised away.
    benchmark::DoNotOptimize(picture->first.bgrt.data());
  }
}
BENCHMARK(BM_OursPngObject)->Unit(benchmark::kMicrosecond);

void BM_Peer_LibpngDirect(benchmark::State& state) {
  for (auto _ : state) LibpngDecode(Png());
}
BENCHMARK(BM_Peer_LibpngDirect)->Unit(benchmark::kMicrosecond);

// ---- summary: each figure the best of several rounds, taken in turns --------------

// Thread CPU time: the build machine is shared, and wall time would count
// the other work on it.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `run` `rounds` times and keeps the least thread CPU time in seconds; the 1e9 start is
// beaten by any real round.
double BestSeconds(const std::function<void()>& run, int rounds) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const double start = ThreadSeconds();
    run();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

void PrintSummary() {
  std::vector<std::uint8_t> screen(kSide * kSide * 3, 255);
  const Bytes& gif = Animation();
  // Seven rounds per decoder, one decoder after another, converted to milliseconds.
  const double ours = BestSeconds([&] { DecodeAllFrames(gif, screen); }, 7) * 1e3;
  const double slurp = BestSeconds([&] { GiflibDecode(gif, nullptr); }, 7) * 1e3;
  const double slurp_draw = BestSeconds([&] { GiflibDecode(gif, &screen); }, 7) * 1e3;
  const double stb = BestSeconds([&] { StbDecode(gif); }, 7) * 1e3;
  std::printf(
      "\n%d-frame %d x %d GIF (%zu bytes), all frames decoded, best of 7, CPU milliseconds\n",
      kFrames, kSide, kSide, gif.size());
  std::printf("  ours (parse + indices + draw)     %8.1f\n", ours);
  std::printf("  giflib DGifSlurp                  %8.1f   ours/peer %.2f (goal <= 1.0)\n", slurp,
              ours / slurp);
  std::printf("  giflib DGifSlurp + drawing        %8.1f   ours/peer %.2f (goal <= 1.0)\n",
              slurp_draw, ours / slurp_draw);
  std::printf("  stb_image stbi_load_gif_from_memory %6.1f   ours/peer %.2f (goal <= 1.0)\n", stb,
              ours / stb);

  // A single 100 x 100 decode is too short to time reliably, so each round runs 2000; for example
  // 0.02 s a round gives 0.02 * 1e6 / 2000 = 10 microseconds per decode.
  constexpr int kPngRuns = 2000;
  const Bytes& png = Png();
  auto ours_png = [&] {
    for (int i = 0; i < kPngRuns; ++i)
      benchmark::DoNotOptimize(DecodeObjectPicture(png)->first.bgrt.data());
  };
  auto peer_png = [&] {
    for (int i = 0; i < kPngRuns; ++i) LibpngDecode(png);
  };
  double ours_png_us = 1e9, peer_png_us = 1e9;
  for (int r = 0; r < 5; ++r) {  // in turns, so drift of the machine hits both
    // BestSeconds with a single round; the outer loop of five supplies the minimum.
    ours_png_us = std::min(ours_png_us, BestSeconds(ours_png, 1) * 1e6 / kPngRuns);
    peer_png_us = std::min(peer_png_us, BestSeconds(peer_png, 1) * 1e6 / kPngRuns);
  }
  std::printf("\n100 x 100 RGBA PNG (%zu bytes), CPU microseconds per decode\n", png.size());
  std::printf("  ours (DecodeObjectPicture)        %8.1f\n", ours_png_us);
  std::printf("  libpng called directly            %8.1f   ours/peer %.3f (goal <= 1.05)\n",
              peer_png_us, ours_png_us / peer_png_us);
}

}  // namespace
}  // namespace tavrin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The registered benchmarks run first; the summary then takes its own timings, which do not
  // depend on the library's results.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tavrin::PrintSummary();
  return 0;
}
