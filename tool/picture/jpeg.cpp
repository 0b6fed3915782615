#include "picture/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including them
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "picture/limits.h"

// libjpeg reports a fatal error by calling error_exit, which must not
// return, so it longjmps back. The only frames it may cross are libjpeg's
// own and the small steps below (StepReadHeader, StepChooseOutput,
// StepStart, StepReadRows), each of which calls setjmp itself and holds
// nothing but trivially destructible locals. Every C++ object (the picture's buffer,
// the CMYK row) lives in the caller of the steps, which a longjmp never
// leaves, so no destructor is skipped.

namespace tavrin {
namespace {

// Enough for the coefficient buffers of a progressive four-component
// picture at the pixel limit (2 bytes per coefficient per component) and
// the working rows; libjpeg refuses to go past it.
constexpr long kMaxMemoryBytes = 640L << 20;

// Progressive pictures of a few bytes can declare thousands of scans over a
// large area; real encoders write a dozen or so.
constexpr int kMaxScans = 500;

// Rows handed to libjpeg per call, enough for any upsampling it does.
constexpr JDIMENSION kRowBatch = 16;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer is also ours
  std::jmp_buf jump;
  DecodeError error;
};

struct Session {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
  // What StepReadRows fills next.
  std::uint8_t* batch_out;
  JDIMENSION batch_count;
  std::uint8_t* cmyk_row;  // null unless four components
};

ErrorManager& Errors(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void Fail(j_common_ptr cinfo, DecodeError error) {
  Errors(cinfo).error = error;
  std::longjmp(Errors(cinfo).jump, 1);
}

void OnError(j_common_ptr cinfo) {
  switch (cinfo->err->msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:  // more memory wanted than kMaxMemoryBytes
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      Fail(cinfo, DecodeError::kTooLarge);
    case JERR_CONVERSION_NOTIMPL:
      Fail(cinfo, DecodeError::kUnsupported);
    default:
      Fail(cinfo, DecodeError::kCorrupt);
  }
}

// Warnings are silent, except the two that mean the data ended before the
// picture did: libjpeg would carry on with made-up grey rows.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level != -1) return;  // trace messages
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) Fail(cinfo, DecodeError::kTruncated);
}

void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    Fail(cinfo, DecodeError::kCorrupt);
  }
}

// Creates the decompressor on `bytes` and reads up to the first scan.
bool StepReadHeader(Session* s, const std::uint8_t* data, std::size_t size) {
  s->cinfo.err = jpeg_std_error(&s->err.pub);
  s->err.pub.error_exit = OnError;
  s->err.pub.emit_message = OnMessage;
  s->err.pub.output_message = OnOutputMessage;
  s->err.error = DecodeError::kNone;
  if (setjmp(s->err.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  s->cinfo.mem->max_memory_to_use = kMaxMemoryBytes;
  s->progress.progress_monitor = OnProgress;
  s->cinfo.progress = &s->progress;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

// Sets the output colour space and the smallest scale M/8 that still
// covers min_width x min_height.
bool StepChooseOutput(Session* s, J_COLOR_SPACE out_space, int min_width, int min_height) {
  if (setjmp(s->err.jump)) return false;
  s->cinfo.out_color_space = out_space;
  s->cinfo.scale_denom = 8;
  for (unsigned m = 1; m <= 8; ++m) {
    s->cinfo.scale_num = m;
    jpeg_calc_output_dimensions(&s->cinfo);
    if (static_cast<long>(s->cinfo.output_width) >= min_width &&
        static_cast<long>(s->cinfo.output_height) >= min_height) {
      break;
    }
  }
  return true;
}

// Adobe's writers store CMYK inverted (255 = no ink); others store ink.
void CmykRowToBgr(const std::uint8_t* cmyk, std::size_t width, bool inverted, std::uint8_t* bgr) {
  for (std::size_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Now each is the part of the light the ink lets through, 0 ... 255.
    bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
  }
}

bool StepStart(Session* s) {
  if (setjmp(s->err.jump)) return false;
  jpeg_start_decompress(&s->cinfo);  // a progressive picture is read whole here
  return true;
}

// Decodes up to s->batch_count rows (1 ... kRowBatch) from the next one on
// into s->batch_out, output_width * 3 bytes a row; four-component pictures
// pass row by row through s->cmyk_row (output_width * 4 bytes). The request
// travels in the session, not in locals, so nothing of this frame needs to
// survive a longjmp.
bool StepReadRows(Session* s) {
  if (setjmp(s->err.jump)) return false;
  jpeg_decompress_struct& cinfo = s->cinfo;
  if (s->cmyk_row) {
    JSAMPROW row = s->cmyk_row;
    if (jpeg_read_scanlines(&cinfo, &row, 1) == 1) {
      CmykRowToBgr(s->cmyk_row, cinfo.output_width, cinfo.saw_Adobe_marker, s->batch_out);
    }
    return true;
  }
  JSAMPROW rows[kRowBatch];
  for (JDIMENSION i = 0; i < s->batch_count; ++i) {
    rows[i] = s->batch_out + std::size_t{i} * cinfo.output_width * 3;
  }
  jpeg_read_scanlines(&cinfo, rows, s->batch_count);
  return true;
}

class SessionGuard {
 public:
  explicit SessionGuard(Session& s) : s_(s) {}
  ~SessionGuard() { jpeg_destroy_decompress(&s_.cinfo); }  // safe on a half-made session
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

 private:
  Session& s_;
};

Decoded<Picture> Decode(ByteView bytes, int min_width, int min_height) {
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return DecodeError::kUnknownFormat;
  Session s{};
  const SessionGuard guard(s);
  if (!StepReadHeader(&s, bytes.data(), bytes.size())) return s.err.error;

  // Limits first: everything libjpeg allocates from here on grows with the
  // declared size.
  if (!limits::SizeWithinLimits(s.cinfo.image_width, s.cinfo.image_height)) {
    return DecodeError::kTooLarge;
  }
  bool four_components = false;
  switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: case JCS_YCbCr: case JCS_RGB: break;
    case JCS_CMYK: case JCS_YCCK: four_components = true; break;
    default: return DecodeError::kUnsupported;
  }
  if (!StepChooseOutput(&s, four_components ? JCS_CMYK : JCS_EXT_BGR, min_width, min_height)) {
    return s.err.error;
  }

  Picture picture;
  picture.format = PictureFormat::kJpeg;
  picture.width = static_cast<int>(s.cinfo.output_width);
  picture.height = static_cast<int>(s.cinfo.output_height);
  const std::size_t stride = std::size_t{s.cinfo.output_width} * 3;
  std::vector<std::uint8_t> cmyk_row(four_components ? std::size_t{s.cinfo.output_width} * 4 : 0);
  s.cmyk_row = four_components ? cmyk_row.data() : nullptr;
  if (!StepStart(&s)) return s.err.error;
  // The rows are zeroed batch by batch just before libjpeg fills them: the
  // memory is warm when written, and a large declared picture whose data
  // ends at once costs no more than its first rows.
  picture.bgr.reserve(stride * s.cinfo.output_height);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    const JDIMENSION first = s.cinfo.output_scanline;
    s.batch_count = std::min<JDIMENSION>(kRowBatch, s.cinfo.output_height - first);
    picture.bgr.resize(std::max(picture.bgr.size(), (std::size_t{first} + s.batch_count) * stride));
    s.batch_out = picture.bgr.data() + first * stride;
    if (!StepReadRows(&s)) return s.err.error;
  }
  // The picture is complete; whatever follows the last scan is not read.
  return picture;
}

}  // namespace

Decoded<Picture> DecodeJpeg(ByteView bytes) { return Decode(bytes, 1 << 30, 1 << 30); }

Decoded<Picture> DecodeJpegScaled(ByteView bytes, int min_width, int min_height) {
  return Decode(bytes, min_width, min_height);
}

}  // namespace tavrin
