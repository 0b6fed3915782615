#pragma once
// One bounded reader for every decoder of the project: little-endian, with
// a big-endian read for the formats that need one.
//
// Reads past the end never touch memory outside the span: they return 0 and
// make the reader fail for good, so a decoder reads a whole header and checks
// ok() once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrin {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data, std::size_t pos = 0)
      : data_(data), pos_(pos), ok_(pos <= data.size()) {
    if (!ok_) pos_ = data_.size();
  }

  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
  }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = std::uint32_t{data_[pos_]} | (std::uint32_t{data_[pos_ + 1]} << 8) |
                      (std::uint32_t{data_[pos_ + 2]} << 16) |
                      (std::uint32_t{data_[pos_ + 3]} << 24);
    pos_ += 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // Big-endian, for the formats that store numbers so (PNG's chunks, JPEG's
  // markers, a TIFF header that says "MM").
  std::uint16_t U16BE() {
    if (!Need(2)) return 0;
    auto v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32BE() {
    if (!Need(4)) return 0;
    std::uint32_t v = (std::uint32_t{data_[pos_]} << 24) | (std::uint32_t{data_[pos_ + 1]} << 16) |
                      (std::uint32_t{data_[pos_ + 2]} << 8) | std::uint32_t{data_[pos_ + 3]};
    pos_ += 4;
    return v;
  }

  // The next n bytes as a span (empty and failed when fewer remain).
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    if (!Need(n)) return {};
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  bool Skip(std::size_t n) { return Need(n) ? (pos_ += n, true) : false; }
  bool Seek(std::size_t pos) {
    if (pos > data_.size()) return Fail();
    pos_ = pos;
    return ok_;
  }

 private:
  bool Need(std::size_t n) {
    if (!ok_ || n > data_.size() - pos_) return Fail();
    return true;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_;
  bool ok_;
};

}  // namespace tavrin
