#pragma once
// A small JPEG writer on libjpeg for the decoder tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
  int many_scans = 0;          // > 0: a progression of single coefficients, this many bit steps
  int luma_h = 0, luma_v = 0;  // > 0: the first component's sampling factors (2, 2: 4:2:0)
};

inline int Components(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return 1;
    case JCS_UNKNOWN:
      return 2;  // what no decoder of ours reads
    case JCS_CMYK:
      return 4;
    default:
      return 3;
  }
}

// Samples with smooth areas, edges and every row and column different.
inline Bytes TestSamples(const JpegSpec& s) {
  Bytes samples;
  const int n = Components(s.input);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < n; ++c) {
        const int v = (x * 255 / std::max(1, s.width - 1) * (c + 1) +
                       y * 255 / std::max(1, s.height - 1) * (3 - c % 3)) /
                      4;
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

// The TIFF block of an Exif APP1 as a camera writes it: the header in one
// byte order, the first directory at `directory`, `entries_before` other
// entries (sorted ones, of smaller tags: at most 18) and then the
// orientation entry.
struct ExifSpec {
  bool big_endian = false;
  int value = 1;
  std::uint16_t type = 3;  // SHORT
  std::uint32_t count = 1;
  std::uint32_t directory = 8;
  int entries_before = 2;
  std::uint16_t entries = 0xFFFF;  // the directory's count; 0xFFFF: the entries written
  std::uint16_t magic = 42;
};

inline Bytes ExifTiff(const ExifSpec& s) {
  Bytes t;
  auto u16 = [&](unsigned v) {
    if (s.big_endian) {
      t.push_back(static_cast<std::uint8_t>(v >> 8));
      t.push_back(static_cast<std::uint8_t>(v));
    } else {
      t.push_back(static_cast<std::uint8_t>(v));
      t.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](std::uint32_t v) {
    if (s.big_endian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  t.push_back(s.big_endian ? 'M' : 'I');
  t.push_back(s.big_endian ? 'M' : 'I');
  u16(s.magic);
  u32(s.directory);
  while (t.size() < s.directory && t.size() < 64) t.push_back(0);
  u16(s.entries == 0xFFFF ? static_cast<unsigned>(s.entries_before + 1) : s.entries);
  for (int i = 0; i < s.entries_before; ++i) {
    u16(0x0100 + static_cast<unsigned>(i));  // tags below the orientation's, 4 ASCII bytes in place
    u16(2);
    u32(4);
    for (char c : {'T', 'e', 's', 't'}) t.push_back(static_cast<std::uint8_t>(c));
  }
  u16(0x0112);
  u16(s.type);
  u32(s.count);
  u16(static_cast<unsigned>(s.value));
  u16(0);
  u32(0);  // no next directory
  return t;
}

// An APP1 block holding `payload`, as bytes from its marker on.
inline Bytes App1Block(const Bytes& payload) {
  const std::size_t length = payload.size() + 2;
  Bytes block = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length)};
  block.insert(block.end(), payload.begin(), payload.end());
  return block;
}

// "Exif\0\0" and the TIFF block.
inline Bytes ExifPayload(const Bytes& tiff) {
  Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  return payload;
}

// `jpeg` with `blocks` (whole marker blocks) after its start-of-image marker
// and the JFIF block libjpeg writes, where cameras put their Exif block.
inline Bytes WithBlocks(const Bytes& jpeg, const Bytes& blocks) {
  std::size_t at = 2;
  if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
    at = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), blocks.begin(), blocks.end());
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return out;
}

// `jpeg` tagged with an orientation value as a camera tags it.
inline Bytes TaggedJpeg(const Bytes& jpeg, int value, bool big_endian = false) {
  return WithBlocks(jpeg,
                    App1Block(ExifPayload(ExifTiff({.big_endian = big_endian, .value = value}))));
}

}  // namespace tavrin::test
