#include "tool/picture/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including them
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "tool/picture/limits.h"

// libjpeg reports a fatal error by calling error_exit, which must not
// return, so it longjmps back. The only frames it may cross are libjpeg's
// own and the small steps below (StepReadHeader, StepChooseOutput,
// StepStart, StepReadRows), each of which calls setjmp itself and holds
// nothing but trivially destructible locals. Every C++ object (the picture's buffer,
// the CMYK row) lives in the caller of the steps, which a longjmp never
// leaves, so no destructor is skipped.

namespace tavrin {
namespace {

// What libjpeg may allocate for one picture; past it, it refuses (through
// JERR_NO_BACKING_STORE) instead of allocating. A progressive picture holds
// every coefficient of the whole picture, 2 bytes each: this covers a
// progressive photo of about 42 megapixels with its colour halved both ways
// (28 with full colour), and a baseline picture at the pixel limit, which
// needs only a few rows. A header of a few bytes can declare far more.
constexpr long kMaxMemoryBytes = 128L << 20;

// Progressive scans: real encoders write about ten (a dozen at most), but
// a small file can hold hundreds, each a pass over the whole picture. Both
// the number of scans and the blocks they visit together are capped, so the
// cost of a picture stays near that of an ordinary one of its size.
constexpr int kMaxScans = 64;
// Blocks of 8 x 8 samples that all scans together may visit: 24 passes over
// a 64-megapixel picture's luminance.
constexpr std::uint64_t kMaxScanBlocks = std::uint64_t{24} << 20;

// Rows handed to libjpeg per call, enough for any upsampling it does.
constexpr JDIMENSION kRowBatch = 16;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer is also ours
  std::jmp_buf jump;
  DecodeError error;
};

// The progress monitor and the scan work counted so far.
struct Progress {
  jpeg_progress_mgr pub;  // first, so libjpeg's pointer is also ours
  int scan = 0;           // the input scan last counted
  std::uint64_t blocks = 0;
};

struct Session {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  Progress progress;
  // What StepReadRows fills next.
  std::uint8_t* batch_out;
  JDIMENSION batch_count;
  std::uint8_t* cmyk_row;  // null unless four components
  JDIMENSION crop_width;   // what StepCrop asks for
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

// Called while libjpeg reads the data, many times a scan: each new scan is
// counted once, with the blocks of the components it covers.
void OnProgress(j_common_ptr common) {
  if (!common->is_decompressor) return;
  const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto& progress = *reinterpret_cast<Progress*>(cinfo->progress);
  if (cinfo->input_scan_number == progress.scan) return;
  progress.scan = cinfo->input_scan_number;
  if (progress.scan > kMaxScans) Fail(common, DecodeError::kTooLarge);
  for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const jpeg_component_info* component = cinfo->cur_comp_info[i];
    if (component == nullptr) continue;
    progress.blocks += std::uint64_t{component->width_in_blocks} * component->height_in_blocks;
  }
  if (progress.blocks > kMaxScanBlocks) Fail(common, DecodeError::kTooLarge);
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
  s->progress.pub.progress_monitor = OnProgress;
  s->cinfo.progress = &s->progress.pub;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

// Sets the output colour space; the picture is decoded at full size.
bool StepChooseOutput(Session* s, J_COLOR_SPACE out_space) {
  if (setjmp(s->err.jump)) return false;
  s->cinfo.out_color_space = out_space;
  jpeg_calc_output_dimensions(&s->cinfo);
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

// Narrows the decode to the columns 0 ... s->crop_width - 1 or a little
// more: libjpeg widens the crop to whole blocks of its colour sampling.
bool StepCrop(Session* s) {
  if (setjmp(s->err.jump)) return false;
  JDIMENSION left = 0;
  JDIMENSION width = s->crop_width;
  jpeg_crop_scanline(&s->cinfo, &left, &width);
  return true;
}

// Reads past the rows below the last one kept, up to the last row, without
// making them into pixels: libjpeg still reads their data (so that data cut
// short or damaged there is found as in a whole decode) but skips the rest
// of the work. The last row is read as usual, since libjpeg skips to the
// end of a picture without reading anything.
bool StepSkipToLastRow(Session* s) {
  if (setjmp(s->err.jump)) return false;
  while (s->cinfo.output_scanline + 1 < s->cinfo.output_height) {
    if (jpeg_skip_scanlines(&s->cinfo, s->cinfo.output_height - 1 - s->cinfo.output_scanline) ==
        0) {
      Fail(reinterpret_cast<j_common_ptr>(&s->cinfo), DecodeError::kTruncated);
    }
  }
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

// Decodes the picture and keeps its top-left keep_width x keep_height
// pixels (all of it when smaller); `full_width` and `full_height` receive
// the whole picture's size. With a `sink`, every row goes to it as it is
// made instead and the result holds no pixels.
Decoded<Picture> Decode(ByteView bytes, JDIMENSION keep_width, JDIMENSION keep_height,
                        int* full_width = nullptr, int* full_height = nullptr,
                        RowSink* sink = nullptr) {
  if (!SniffJpeg(bytes)) return DecodeError::kUnknownFormat;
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
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      four_components = true;
      break;
    default:
      return DecodeError::kUnsupported;
  }
  if (!StepChooseOutput(&s, four_components ? JCS_CMYK : JCS_EXT_BGR)) return s.err.error;

  std::vector<std::uint8_t> cmyk_row(four_components ? std::size_t{s.cinfo.output_width} * 4 : 0);
  s.cmyk_row = four_components ? cmyk_row.data() : nullptr;
  if (!StepStart(&s)) return s.err.error;
  if (full_width != nullptr) *full_width = static_cast<int>(s.cinfo.output_width);
  if (full_height != nullptr) *full_height = static_cast<int>(s.cinfo.output_height);

  Picture picture;
  picture.format = PictureFormat::kJpeg;
  if (sink != nullptr) {
    // Row by row into the sink, through one batch of rows.
    const std::size_t stride = std::size_t{s.cinfo.output_width} * 3;
    std::vector<std::uint8_t> batch(stride * kRowBatch);
    sink->Begin(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height));
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
      const JDIMENSION first = s.cinfo.output_scanline;
      s.batch_count = std::min<JDIMENSION>(kRowBatch, s.cinfo.output_height - first);
      s.batch_out = batch.data();
      if (!StepReadRows(&s)) return s.err.error;
      const JDIMENSION got = s.cinfo.output_scanline - first;
      for (JDIMENSION row = 0; row < got; ++row) {
        sink->Row(ByteView(batch.data() + std::size_t{row} * stride, stride));
      }
    }
    picture.width = static_cast<int>(s.cinfo.output_width);
    picture.height = static_cast<int>(s.cinfo.output_height);
    return picture;
  }

  const JDIMENSION kept_width = std::min(keep_width, s.cinfo.output_width);
  const JDIMENSION kept_height = std::min(keep_height, s.cinfo.output_height);
  // One column more than kept, so that the last kept column is upsampled
  // from its true right-hand neighbour, not from a copy of itself at the
  // crop's edge: the kept pixels are exactly those of a whole decode.
  if (kept_width < s.cinfo.output_width - 1) {
    s.crop_width = kept_width + 1;
    if (!StepCrop(&s)) return s.err.error;
  }

  picture.width = static_cast<int>(kept_width);
  picture.height = static_cast<int>(kept_height);
  // libjpeg writes rows of the (cropped) output width; each is cut to the
  // kept width once its batch is done.
  const std::size_t stride = std::size_t{s.cinfo.output_width} * 3;
  const std::size_t kept_stride = std::size_t{kept_width} * 3;
  const bool whole_rows = stride == kept_stride;
  const bool cut_below = kept_height < s.cinfo.output_height;
  std::vector<std::uint8_t> batch(whole_rows && !cut_below ? 0 : stride * kRowBatch);
  // The rows are kept batch by batch as libjpeg fills them (whole rows
  // straight into the picture, the memory warm when written): a large
  // declared picture whose data ends at once costs no more than its first
  // rows.
  picture.bgr.reserve(kept_stride * kept_height);
  while (s.cinfo.output_scanline < kept_height) {
    const JDIMENSION first = s.cinfo.output_scanline;
    s.batch_count = std::min<JDIMENSION>(kRowBatch, kept_height - first);
    if (whole_rows) {
      picture.bgr.resize(
          std::max(picture.bgr.size(), (std::size_t{first} + s.batch_count) * stride));
      s.batch_out = picture.bgr.data() + first * stride;
      if (!StepReadRows(&s)) return s.err.error;
      continue;
    }
    s.batch_out = batch.data();
    if (!StepReadRows(&s)) return s.err.error;
    const JDIMENSION got = s.cinfo.output_scanline - first;
    for (JDIMENSION row = 0; row < got; ++row) {
      const std::uint8_t* from = batch.data() + std::size_t{row} * stride;
      picture.bgr.insert(picture.bgr.end(), from, from + kept_stride);
    }
  }
  if (s.cinfo.output_scanline < s.cinfo.output_height) {
    if (!StepSkipToLastRow(&s)) return s.err.error;
    s.batch_count = 1;
    s.batch_out = batch.data();
    if (!StepReadRows(&s)) return s.err.error;
  }
  // The picture is complete; whatever follows the last scan is not read.
  return picture;
}

}  // namespace

constexpr JDIMENSION kEverything = ~JDIMENSION{0};

bool SniffJpeg(ByteView bytes) { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

Decoded<PictureSize> ProbeJpeg(ByteView bytes) {
  if (!SniffJpeg(bytes)) return DecodeError::kUnknownFormat;
  Session s{};
  const SessionGuard guard(s);
  if (!StepReadHeader(&s, bytes.data(), bytes.size())) return s.err.error;
  if (!limits::SizeWithinLimits(s.cinfo.image_width, s.cinfo.image_height)) {
    return DecodeError::kTooLarge;
  }
  switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
    case JCS_CMYK:
    case JCS_YCCK:
      break;
    default:
      return DecodeError::kUnsupported;
  }
  return PictureSize{PictureFormat::kJpeg, static_cast<int>(s.cinfo.image_width),
                     static_cast<int>(s.cinfo.image_height)};
}

Decoded<Picture> DecodeJpeg(ByteView bytes) { return Decode(bytes, kEverything, kEverything); }

Decoded<PictureSize> DecodeJpegRows(ByteView bytes, RowSink& sink) {
  auto decoded = Decode(bytes, kEverything, kEverything, nullptr, nullptr, &sink);
  if (!decoded) return decoded.error();
  return PictureSize{PictureFormat::kJpeg, decoded->width, decoded->height};
}

Decoded<TopLeftPicture> DecodeJpegTopLeft(ByteView bytes, int keep_width, int keep_height) {
  TopLeftPicture result;
  auto picture = Decode(bytes, static_cast<JDIMENSION>(std::max(keep_width, 1)),
                        static_cast<JDIMENSION>(std::max(keep_height, 1)), &result.full_width,
                        &result.full_height);
  if (!picture) return picture.error();
  result.picture = std::move(*picture);
  return result;
}

}  // namespace tavrin
