// Decoding speed of our BMP, JPEG and PCX decoders beside a peer from the
// same run: stb_image for BMP, libjpeg-turbo called directly for JPEG. The
// pictures are made in memory at start-up. After the table, a summary
// prints our time, the peer's and the ratio (ours / peer; below 1 is faster).

#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/bmp.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/pcx.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"

namespace {

using tavrin::Bytes;

// Something like a photo: smooth light, a few edges and fine texture, so
// the JPEG carries a realistic amount of detail.
Bytes PhotoBgr(int width, int height) {
  Bytes bgr(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::uint32_t noise = 12345;
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double fx = x / static_cast<double>(width);
      const double fy = y / static_cast<double>(height);
      const double light = 0.5 + 0.5 * std::sin(fx * 7.0 + fy * 3.0);
      const int texture = static_cast<int>(noise >> 28) - 8;
      const bool stripe = (x / 97 + y / 61) % 2 == 0;
      const int base[3] = {static_cast<int>(200 * light), static_cast<int>(160 * fy + 40),
                           stripe ? 220 : static_cast<int>(90 + 100 * fx)};
      for (int c = 0; c < 3; ++c) {
        bgr[i++] = static_cast<std::uint8_t>(std::clamp(base[c] + texture, 0, 255));
      }
    }
  }
  return bgr;
}

// An 8-bit PCX with its palette at the end: a picture of 256 grey levels
// in bands, so the run-length data holds both runs and single bytes.
Bytes MakePcx(int width, int height) {
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  b[8] = static_cast<std::uint8_t>((width - 1) & 0xFF);
  b[9] = static_cast<std::uint8_t>((width - 1) >> 8);
  b[10] = static_cast<std::uint8_t>((height - 1) & 0xFF);
  b[11] = static_cast<std::uint8_t>((height - 1) >> 8);
  b[65] = 1;
  b[66] = static_cast<std::uint8_t>(width & 0xFF);
  b[67] = static_cast<std::uint8_t>(width >> 8);
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> line;
    for (int x = 0; x < width; ++x) {
      line.push_back(static_cast<std::uint8_t>(x < width / 2 ? (x / 16 + y / 8) & 0xFF
                                                             : (x * 7 + y * 3) & 0xFF));
    }
    tavrin::test::PcxEncodeLine(line, b);
  }
  b.push_back(0x0C);
  for (int i = 0; i < 256; ++i)
    b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128});
  return b;
}

const Bytes& JpegFile() {
  static const Bytes file = tavrin::test::EncodeJpeg(
      {.width = 4000, .height = 3000, .input = JCS_EXT_BGR}, PhotoBgr(4000, 3000));
  return file;
}
const Bytes& BmpFile() {
  static const Bytes file = tavrin::EncodeSnapshotBmp({PhotoBgr(1000, 1000), 1000, 1000});
  return file;
}
const Bytes& PcxFile() {
  static const Bytes file = MakePcx(640, 480);
  return file;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_decode: %s failed\n", what);
    std::exit(1);
  }
}

void BM_Bmp_Ours(benchmark::State& state) {
  for (auto _ : state) {
    auto picture = tavrin::DecodeBmp(BmpFile());
    Check(static_cast<bool>(picture), "DecodeBmp");
    benchmark::DoNotOptimize(picture->bgr.data());
  }
}

void BM_Bmp_StbImage(benchmark::State& state) {
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(BmpFile().data(), static_cast<int>(BmpFile().size()), &w, &h, &n, 3);
    Check(pixels != nullptr, "stbi_load_from_memory");
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
}

void BM_Jpeg_Ours(benchmark::State& state) {
  for (auto _ : state) {
    auto picture = tavrin::DecodeJpeg(JpegFile());
    Check(static_cast<bool>(picture), "DecodeJpeg");
    benchmark::DoNotOptimize(picture->bgr.data());
  }
}

// libjpeg-turbo as a program would call it: the same output (blue, green,
// red at full size) into a buffer of its own.
void BM_Jpeg_LibjpegTurbo(benchmark::State& state) {
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, JpegFile().data(), static_cast<unsigned long>(JpegFile().size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    std::vector<std::uint8_t> bgr(stride * cinfo.output_height);
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
      JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
      for (JDIMENSION i = 0; i < n; ++i)
        rows[i] = bgr.data() + (cinfo.output_scanline + i) * stride;
      jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(bgr.data());
  }
}

// What the resize pane asks for: the 4000 x 3000 photo's rows folded into
// a 100 x 100 average as they are decoded.
void BM_JpegRowsAveraged_Ours(benchmark::State& state) {
  struct Average final : tavrin::RowSink {
    std::optional<tavrin::RowStretcher> stretcher;
    void Begin(int w, int h) override {
      stretcher.emplace(w, h, 3, 100, 100, tavrin::Resampling::kAverage);
    }
    void Row(std::span<const std::uint8_t> row) override { stretcher->AddRow(row); }
  };
  for (auto _ : state) {
    Average average;
    auto size = tavrin::DecodeJpegRows(JpegFile(), average);
    Check(static_cast<bool>(size) && average.stretcher->complete(), "DecodeJpegRows");
    benchmark::DoNotOptimize(average.stretcher->image().data());
  }
}

void BM_Pcx_Ours(benchmark::State& state) {
  for (auto _ : state) {
    auto picture = tavrin::DecodePcx(PcxFile());
    Check(static_cast<bool>(picture), "DecodePcx");
    benchmark::DoNotOptimize(picture->bgr.data());
  }
}

BENCHMARK(BM_Bmp_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp_StbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_LibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegRowsAveraged_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcx_Ours)->Unit(benchmark::kMillisecond);

// Prints the table as usual and keeps each benchmark's CPU time per
// iteration, the least over repetitions: the machine may be shared, and
// every benchmark here runs on one thread.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double ms =
          run.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = run.run_name.function_name;
      const auto it = times_ms_.find(name);
      if (it == times_ms_.end() || ms < it->second) times_ms_[name] = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary() const {
    std::printf("\nCPU time per decode, least of the repetitions\n");
    std::printf("%-38s %10s %10s %8s\n", "picture", "ours ms", "peer ms", "ratio");
    Line("BMP 1000 x 1000, 24-bit (stb_image)", "BM_Bmp_Ours", "BM_Bmp_StbImage");
    Line("JPEG 4000 x 3000 (libjpeg-turbo)", "BM_Jpeg_Ours", "BM_Jpeg_LibjpegTurbo");
    Line("JPEG 4000 x 3000 for a 100 x 100 box", "BM_JpegRowsAveraged_Ours",
         "BM_Jpeg_LibjpegTurbo");
    Line("PCX 640 x 480, 8-bit (no peer)", "BM_Pcx_Ours", "");
  }

 private:
  void Line(const char* what, const std::string& ours, const std::string& peer) const {
    const auto o = times_ms_.find(ours);
    const auto p = times_ms_.find(peer);
    if (o == times_ms_.end()) return;
    if (p == times_ms_.end()) {
      std::printf("%-38s %10.3f %10s %8s\n", what, o->second, "-", "-");
    } else {
      std::printf("%-38s %10.3f %10.3f %8.3f\n", what, o->second, p->second, o->second / p->second);
    }
  }

  std::map<std::string, double> times_ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Make the pictures before timing starts.
  std::printf("JPEG %zu bytes, BMP %zu bytes, PCX %zu bytes\n", JpegFile().size(), BmpFile().size(),
              PcxFile().size());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
