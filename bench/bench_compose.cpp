// The badge canvas under many badge applications. The stack never shrinks
// (2n + 1 objects after n badges), so a repaint must cost the same after 1,
// 100 and 10,000 badges, and each badge should cost only its two object
// records, not two more pictures.
//
// Peer: the same canvas when no object can hide the ones below (a PNG
// background with one clear pixel), so every object is blended: what
// composition would cost without starting at the topmost covering object.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/canvas/cartoon_box.h"

// ---- live heap bytes, counted by a replaced global operator new ----------------

namespace {
std::atomic<long long> g_live_bytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  g_live_bytes += static_cast<long long>(size);
  return static_cast<char*>(block) + kHeader;
}
void CountedFree(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live_bytes -= static_cast<long long>(*static_cast<std::size_t*>(block));
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace tavrin {
namespace {

// A 100 x 100 PNG, opaque but for its top-left pixel: decodes as a copy
// object that never covers the canvas. Uncompressed deflate blocks keep it
// free of a compressor here.
Bytes LeakyPng() {
  Bytes raw;
  for (int y = 0; y < 100; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 100; ++x) {
      raw.insert(raw.end(), {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 90,
                             static_cast<std::uint8_t>(x == 0 && y == 0 ? 0 : 255)});
    }
  }
  auto crc = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  auto be32 = [](Bytes& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  };
  Bytes zlib = {0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    zlib.push_back(at + n == raw.size() ? 1 : 0);
    zlib.insert(zlib.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                             static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  be32(zlib, (b << 16) | a);

  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&](const char* type, const Bytes& data) {
    be32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(png, crc(png.data() + start, png.size() - start));
  };
  chunk("IHDR", {0, 0, 0, 100, 0, 0, 0, 100, 8, 6, 0, 0, 0});
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return png;
}

// A canvas as the window starts it, with `pic` opened and `n` badges,
// cycling through the four so that the last one is always the phone: the
// topmost overlay is what a repaint blends, so it must be the same for
// every n.
std::unique_ptr<CartoonBox> CanvasAfter(long n, ByteView pic) {
  auto canvas = std::make_unique<CartoonBox>(100, 100, Rgb{240, 240, 240});
  canvas->SetPic(SamplePortrait());
  SeedCanvas(*canvas);
  canvas->SetPic(pic);
  const ByteView overlays[] = {PhoneOverlay(), RedDiamondOverlay(), MemberOverlay(), SvipOverlay()};
  for (long i = 0; i < n; ++i) ApplyBadge(*canvas, overlays[(n - 1 - i) % 4]);
  return canvas;
}

void BM_ComposeAfterBadges(benchmark::State& state) {
  const auto canvas = CanvasAfter(state.range(0), SamplePortrait());
  for (auto _ : state) benchmark::DoNotOptimize(canvas->ComposeCanvas(canvas->Bounds()));
  state.counters["objects"] = static_cast<double>(canvas->ObjectCount());
}
BENCHMARK(BM_ComposeAfterBadges)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Peer_ComposeBlendingEverything(benchmark::State& state) {
  const Bytes leaky = LeakyPng();
  const auto canvas = CanvasAfter(state.range(0), leaky);
  for (auto _ : state) benchmark::DoNotOptimize(canvas->ComposeCanvas(canvas->Bounds()));
  state.counters["objects"] = static_cast<double>(canvas->ObjectCount());
}
BENCHMARK(BM_Peer_ComposeBlendingEverything)
    ->Arg(1)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

void BM_ApplyBadge(benchmark::State& state) {
  CartoonBox canvas(100, 100, Rgb{240, 240, 240});
  canvas.SetPic(SamplePortrait());
  SeedCanvas(canvas);
  for (auto _ : state) ApplyBadge(canvas, PhoneOverlay());
}
BENCHMARK(BM_ApplyBadge)->Unit(benchmark::kMicrosecond);

double ThreadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Best of five rounds of at least 0.1 s of this thread's CPU time each, in
// microseconds per compose: the machine is shared, so wall time is noise.
double MicrosPerCompose(const CartoonBox& canvas) {
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    long count = 0;
    const double start = ThreadMicros();
    double spent = 0;
    do {
      benchmark::DoNotOptimize(canvas.ComposeCanvas(canvas.Bounds()));
      ++count;
      spent = ThreadMicros() - start;
    } while (spent < 100000);
    best = std::min(best, spent / static_cast<double>(count));
  }
  return best;
}

void PrintSummary() {
  std::printf(
      "\nfull 100 x 100 ComposeCanvas, CPU microseconds (ours | peer blending every object | "
      "peer/ours)\n");
  const Bytes leaky = LeakyPng();
  double ours_first = 0;
  for (long n : {1L, 100L, 10000L}) {
    const double ours = MicrosPerCompose(*CanvasAfter(n, SamplePortrait()));
    const double peer = MicrosPerCompose(*CanvasAfter(n, leaky));
    if (n == 1) ours_first = ours;
    std::printf(
        "  after %5ld badges (%5ld objects): %8.2f | %10.2f | %8.1fx   ours vs 1 badge: %.2fx\n", n,
        2 * n + 1, ours, peer, peer / ours, ours / ours_first);
  }

  // Memory: live heap bytes added by 10,000 more badges on a warm canvas
  // (every overlay already decoded once).
  auto canvas = CanvasAfter(4, SamplePortrait());
  const ByteView overlays[] = {PhoneOverlay(), RedDiamondOverlay(), MemberOverlay(), SvipOverlay()};
  constexpr long kMore = 10000;
  const long long before = g_live_bytes.load();
  for (long i = 0; i < kMore; ++i) ApplyBadge(*canvas, overlays[i % 4]);
  const long long grown = g_live_bytes.load() - before;
  std::printf(
      "\nmemory per badge application: %.1f bytes (%lld bytes for %ld applications, %zu distinct "
      "pictures held)\n",
      static_cast<double>(grown) / kMore, grown, kMore, canvas->DistinctPictureCount());
  std::printf(
      "  a decoded 100 x 100 picture alone is %d bytes; two per application would be %d bytes\n",
      100 * 100 * 4, 2 * 100 * 100 * 4);
}

}  // namespace
}  // namespace tavrin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tavrin::PrintSummary();
  return 0;
}
