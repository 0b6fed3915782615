#pragma once
// A small JPEG writer on libjpeg for the decoder tests.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "tool/picture/picture.h"

namespace tavrin::test {

// What the test encoder writes.
struct JpegSpec {
  int width = 16;
  int height = 16;
  J_COLOR_SPACE input = JCS_RGB;  // JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, or JCS_UNKNOWN: 2 components
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // JCS_UNKNOWN: libjpeg's default for the input
  bool progressive = false;
  bool arithmetic = false;
  bool adobe_marker = true;  // for four components
  unsigned restart_interval = 0;
  int quality = 90;
  int many_scans = 0;  // > 0: a progression of single coefficients, this many bit steps
  int luma_h = 0, luma_v = 0;  // > 0: the first component's sampling factors (2, 2: 4:2:0)
};

inline int Components(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return 1;
    case JCS_UNKNOWN: return 2;  // what no decoder of ours reads
    case JCS_CMYK: return 4;
    default: return 3;
  }
}

// Samples with smooth areas, edges and every row and column different.
inline Bytes TestSamples(const JpegSpec& s) {
  Bytes samples;
  const int n = Components(s.input);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < n; ++c) {
        const int v = (x * 255 / std::max(1, s.width - 1) * (c + 1) + y * 255 / std::max(1, s.height - 1) * (3 - c % 3)) / 4;
        samples.push_back(static_cast<std::uint8_t>((x / 4 + y / 4) % 2 ? v : 255 - v));
      }
    }
  }
  return samples;
}

inline std::vector<jpeg_scan_info> ManyScans(int components, int bit_steps) {
  std::vector<jpeg_scan_info> scans;
  jpeg_scan_info dc{};
  dc.comps_in_scan = components;
  for (int c = 0; c < components; ++c) dc.component_index[c] = c;
  scans.push_back(dc);
  for (int c = 0; c < components; ++c) {
    for (int k = 1; k < 64; ++k) {
      for (int step = bit_steps - 1; step >= 0; --step) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        ac.Ss = k;
        ac.Se = k;
        ac.Ah = step == bit_steps - 1 ? 0 : step + 1;
        ac.Al = step;
        scans.push_back(ac);
      }
    }
  }
  return scans;
}

inline Bytes EncodeJpeg(const JpegSpec& s, const Bytes& samples) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = static_cast<JDIMENSION>(s.width);
  cinfo.image_height = static_cast<JDIMENSION>(s.height);
  cinfo.input_components = Components(s.input);
  cinfo.in_color_space = s.input;
  jpeg_set_defaults(&cinfo);
  if (s.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, s.stored);
  if (Components(s.input) == 4) cinfo.write_Adobe_marker = s.adobe_marker ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, s.quality, TRUE);
  if (s.luma_h > 0) cinfo.comp_info[0].h_samp_factor = s.luma_h;
  if (s.luma_v > 0) cinfo.comp_info[0].v_samp_factor = s.luma_v;
  if (s.progressive) jpeg_simple_progression(&cinfo);
  const std::vector<jpeg_scan_info> scans = ManyScans(cinfo.num_components, s.many_scans);
  if (s.many_scans > 0) {
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
  }
  cinfo.arith_code = s.arithmetic ? TRUE : FALSE;
  cinfo.restart_interval = s.restart_interval;
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(s.width * Components(s.input));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes file(out, out + out_size);
  std::free(out);
  return file;
}

inline Bytes EncodeJpeg(const JpegSpec& s) { return EncodeJpeg(s, TestSamples(s)); }

}  // namespace tavrin::test
