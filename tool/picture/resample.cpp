#include "tool/picture/resample.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "tool/picture/limits.h"

namespace tavrin {
namespace {

// The source pixels that one destination pixel covers along one axis, with
// their overlaps as whole numbers. Both axes are measured in units of
// 1/(src * dst) of the length: destination pixel d spans [d * src, (d+1) * src),
// source pixel i spans [i * dst, (i+1) * dst), so every overlap is an integer
// and the overlaps of one destination pixel add up to `src`.
struct AxisWeights {
  std::vector<int> first;   // per destination pixel: first source index
  std::vector<int> count;   // per destination pixel: number of source pixels
  std::vector<int> offset;  // per destination pixel: start in `weight`
  std::vector<std::uint32_t> weight;
};

template <class Weights = AxisWeights>
Weights AreaWeights(int src, int dst) {
  Weights axis;
  const auto n = static_cast<std::size_t>(dst);
  axis.first.resize(n);
  axis.count.resize(n);
  axis.offset.resize(n);
  const std::int64_t s = src;
  const std::int64_t d = dst;
  for (std::int64_t dx = 0; dx < d; ++dx) {
    const std::int64_t begin = dx * s;
    const std::int64_t end = begin + s;
    const std::int64_t first = begin / d;
    const std::int64_t last = (end - 1) / d;  // inclusive
    const auto i = static_cast<std::size_t>(dx);
    axis.first[i] = static_cast<int>(first);
    axis.count[i] = static_cast<int>(last - first + 1);
    axis.offset[i] = static_cast<int>(axis.weight.size());
    for (std::int64_t sx = first; sx <= last; ++sx) {
      const std::int64_t lo = std::max(begin, sx * d);
      const std::int64_t hi = std::min(end, (sx + 1) * d);
      axis.weight.push_back(static_cast<std::uint32_t>(hi - lo));
    }
  }
  return axis;
}

// Separable box filter: each destination row first gathers the weighted sum
// of its source rows (at most src_h * 255 per sample), then each destination
// pixel the weighted sum of its columns; dividing by src_w * src_h with
// rounding gives the exact area mean.
void StretchAverage(ImageView src, int dst_w, int dst_h, std::uint8_t* out) {
  const int src_w = src.width;
  const int src_h = src.height;
  const auto ch = static_cast<std::size_t>(src.channels);
  const auto sw = static_cast<std::size_t>(src_w);
  const auto dw = static_cast<std::size_t>(dst_w);
  const AxisWeights cols = AreaWeights(src_w, dst_w);
  const AxisWeights rows = AreaWeights(src_h, dst_h);
  const std::uint64_t total =
      std::uint64_t{static_cast<std::uint32_t>(src_w)} * static_cast<std::uint32_t>(src_h);
  const std::uint64_t half = total / 2;

  std::vector<std::uint32_t> row_sum(sw * ch);
  for (std::size_t dy = 0; dy < static_cast<std::size_t>(dst_h); ++dy) {
    std::fill(row_sum.begin(), row_sum.end(), 0u);
    const auto first_row = static_cast<std::size_t>(rows.first[dy]);
    const auto* wy = &rows.weight[static_cast<std::size_t>(rows.offset[dy])];
    for (int k = 0; k < rows.count[dy]; ++k) {
      const std::uint32_t w = wy[k];
      const std::uint8_t* line =
          src.pixels.data() + (first_row + static_cast<std::size_t>(k)) * sw * ch;
      for (std::size_t i = 0; i < sw * ch; ++i) row_sum[i] += w * line[i];
    }
    std::uint8_t* dst_line = out + dy * dw * ch;
    for (std::size_t dx = 0; dx < dw; ++dx) {
      const auto first_col = static_cast<std::size_t>(cols.first[dx]);
      const auto* wx = &cols.weight[static_cast<std::size_t>(cols.offset[dx])];
      const int count = cols.count[dx];
      for (std::size_t c = 0; c < ch; ++c) {
        std::uint64_t sum = 0;
        for (int k = 0; k < count; ++k) {
          sum += std::uint64_t{wx[k]} * row_sum[(first_col + static_cast<std::size_t>(k)) * ch + c];
        }
        dst_line[dx * ch + c] = static_cast<std::uint8_t>((sum + half) / total);
      }
    }
  }
}

// floor((d + 0.5) * src / dst) in integers: (2d + 1) * src / (2 dst),
// always below src.
std::size_t Centre(std::int64_t d, std::int64_t src, std::int64_t dst) {
  return static_cast<std::size_t>((2 * d + 1) * src / (2 * dst));
}

void StretchNearest(ImageView src, int dst_w, int dst_h, std::uint8_t* out) {
  const int src_w = src.width;
  const int src_h = src.height;
  const auto ch = static_cast<std::size_t>(src.channels);
  const auto sw = static_cast<std::size_t>(src_w);
  const auto dw = static_cast<std::size_t>(dst_w);
  std::vector<std::size_t> col_offset(dw);
  for (std::size_t dx = 0; dx < dw; ++dx) {
    col_offset[dx] = Centre(static_cast<std::int64_t>(dx), src_w, dst_w) * ch;
  }
  for (std::size_t dy = 0; dy < static_cast<std::size_t>(dst_h); ++dy) {
    const std::uint8_t* line =
        src.pixels.data() + Centre(static_cast<std::int64_t>(dy), src_h, dst_h) * sw * ch;
    std::uint8_t* dst_line = out + dy * dw * ch;
    for (std::size_t dx = 0; dx < dw; ++dx) {
      std::memcpy(dst_line + dx * ch, line + col_offset[dx], ch);
    }
  }
}

// The size in bytes of the destination raster, or nothing where Stretch
// refuses the arguments.
std::optional<std::size_t> DestinationBytes(ImageView src, int dst_w, int dst_h) {
  const int src_w = src.width;
  const int src_h = src.height;
  const int channels = src.channels;
  if (channels < 1 || channels > 4 || src_w < 1 || src_h < 1 || dst_w < 1 || dst_h < 1) {
    return std::nullopt;
  }
  // Within the picture limits every weighted sum fits its accumulator.
  if (!limits::SizeWithinLimits(static_cast<std::uint64_t>(src_w),
                                static_cast<std::uint64_t>(src_h)) ||
      !limits::SizeWithinLimits(static_cast<std::uint64_t>(dst_w),
                                static_cast<std::uint64_t>(dst_h))) {
    return std::nullopt;
  }
  const std::uint64_t src_bytes = std::uint64_t{static_cast<std::uint32_t>(src_w)} *
                                  static_cast<std::uint32_t>(src_h) *
                                  static_cast<std::uint32_t>(channels);
  if (src.pixels.size() < src_bytes) return std::nullopt;
  return static_cast<std::size_t>(dst_w) * static_cast<std::size_t>(dst_h) *
         static_cast<std::size_t>(channels);
}

void StretchChecked(ImageView src, int dst_w, int dst_h, Resampling mode, std::uint8_t* out) {
  if (src.width == dst_w && src.height == dst_h) {
    std::memcpy(out, src.pixels.data(),
                static_cast<std::size_t>(dst_w) * static_cast<std::size_t>(dst_h) *
                    static_cast<std::size_t>(src.channels));
  } else if (mode == Resampling::kNearest) {
    StretchNearest(src, dst_w, dst_h, out);
  } else {
    StretchAverage(src, dst_w, dst_h, out);
  }
}

}  // namespace

RowStretcher::RowStretcher(int src_w, int src_h, int channels, int dst_w, int dst_h,
                           Resampling mode)
    : src_w_(src_w), src_h_(src_h), dst_w_(dst_w), dst_h_(dst_h), mode_(mode) {
  // The checks of Stretch (DestinationBytes), before any row is there.
  if (channels < 1 || channels > 4 || src_w < 1 || src_h < 1) return;
  if (!limits::SizeWithinLimits(static_cast<std::uint64_t>(src_w),
                                static_cast<std::uint64_t>(src_h)) ||
      !limits::SizeWithinLimits(static_cast<std::uint64_t>(dst_w),
                                static_cast<std::uint64_t>(dst_h))) {
    return;
  }
  channels_ = static_cast<std::size_t>(channels);
  const auto sw = static_cast<std::size_t>(src_w);
  const auto dw = static_cast<std::size_t>(dst_w);
  if (mode == Resampling::kNearest) {
    col_offset_.resize(dw);
    for (std::size_t dx = 0; dx < dw; ++dx) {
      col_offset_[dx] = Centre(static_cast<std::int64_t>(dx), src_w, dst_w) * channels_;
    }
  } else {
    cols_ = AreaWeights<Axis>(src_w, dst_w);
    rows_ = AreaWeights<Axis>(src_h, dst_h);
    // The destination rows that one source row meets lie side by side;
    // when enlarging there are up to dst_h / src_h + 2 of them.
    slots_ = std::min(dst_h, dst_h / src_h + 2);
    sums_.resize(static_cast<std::size_t>(slots_) * sw * channels_);
  }
  image_.assign(dw * static_cast<std::size_t>(dst_h) * channels_, 0);
}

void RowStretcher::AddRow(std::span<const std::uint8_t> row) {
  if (!ok() || next_row_ >= src_h_ || row.size() != static_cast<std::size_t>(src_w_) * channels_) {
    return;
  }
  if (mode_ == Resampling::kNearest) {
    AddNearest(row);
  } else {
    AddAveraged(row);
  }
  ++next_row_;
}

// Each destination row takes the source row under its centre; several may
// take the same one.
void RowStretcher::AddNearest(std::span<const std::uint8_t> row) {
  const auto dw = static_cast<std::size_t>(dst_w_);
  while (open_row_ < dst_h_ &&
         Centre(open_row_, src_h_, dst_h_) == static_cast<std::size_t>(next_row_)) {
    std::uint8_t* out = image_.data() + static_cast<std::size_t>(open_row_) * dw * channels_;
    for (std::size_t dx = 0; dx < dw; ++dx) {
      std::memcpy(out + dx * channels_, row.data() + col_offset_[dx], channels_);
    }
    ++open_row_;
  }
}

// The sums are those of Stretch, gathered in another order: each
// destination row's column sums collect w * row from every source row it
// covers (at most src_h * 255 per sample), and the row is finished when its
// last source row has arrived. Whole numbers throughout, so the result is
// the same to the bit.
void RowStretcher::AddAveraged(std::span<const std::uint8_t> row) {
  const std::size_t n = static_cast<std::size_t>(src_w_) * channels_;
  const int sy = next_row_;
  for (int dy = open_row_; dy < dst_h_; ++dy) {
    const auto d = static_cast<std::size_t>(dy);
    const int first = rows_.first[d];
    if (first > sy) break;
    const std::uint32_t w = rows_.weight[static_cast<std::size_t>(rows_.offset[d]) +
                                         static_cast<std::size_t>(sy - first)];
    std::uint32_t* sums = sums_.data() + static_cast<std::size_t>(dy % slots_) * n;
    const std::uint8_t* in = row.data();
    if (sy == first) {
      for (std::size_t i = 0; i < n; ++i) sums[i] = w * in[i];
    } else {
      for (std::size_t i = 0; i < n; ++i) sums[i] += w * in[i];
    }
    if (sy == first + rows_.count[d] - 1) {
      FinishAveragedRow(dy, sums);
      open_row_ = dy + 1;
    }
  }
}

void RowStretcher::FinishAveragedRow(int dy, const std::uint32_t* sums) {
  const auto dw = static_cast<std::size_t>(dst_w_);
  const std::uint64_t total =
      std::uint64_t{static_cast<std::uint32_t>(src_w_)} * static_cast<std::uint32_t>(src_h_);
  const std::uint64_t half = total / 2;
  std::uint8_t* out = image_.data() + static_cast<std::size_t>(dy) * dw * channels_;
  for (std::size_t dx = 0; dx < dw; ++dx) {
    const auto first_col = static_cast<std::size_t>(cols_.first[dx]);
    const auto* wx = &cols_.weight[static_cast<std::size_t>(cols_.offset[dx])];
    const int count = cols_.count[dx];
    for (std::size_t c = 0; c < channels_; ++c) {
      std::uint64_t sum = 0;
      for (int k = 0; k < count; ++k) {
        sum +=
            std::uint64_t{wx[k]} * sums[(first_col + static_cast<std::size_t>(k)) * channels_ + c];
      }
      out[dx * channels_ + c] = static_cast<std::uint8_t>((sum + half) / total);
    }
  }
}

std::vector<std::uint8_t> Stretch(ImageView src, int dst_w, int dst_h, Resampling mode) {
  const auto dst_bytes = DestinationBytes(src, dst_w, dst_h);
  if (!dst_bytes) return {};
  std::vector<std::uint8_t> out(*dst_bytes);
  StretchChecked(src, dst_w, dst_h, mode, out.data());
  return out;
}

bool StretchInto(ImageView src, MutableImageView dst, Resampling mode) {
  if (dst.channels != src.channels) return false;
  const auto dst_bytes = DestinationBytes(src, dst.width, dst.height);
  if (!dst_bytes || dst.pixels.size() != *dst_bytes) return false;
  StretchChecked(src, dst.width, dst.height, mode, dst.pixels.data());
  return true;
}

}  // namespace tavrin
