#include "tool/picture/jpeg_exif.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "tool/picture/byte_reader.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::array<std::uint8_t, 6> kExifName = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kTiffHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 12;

// Numbers of the TIFF block in the byte order its header names.
class TiffReader {
 public:
  TiffReader(ByteView tiff, bool big_endian) : reader_(tiff), big_endian_(big_endian) {}
  bool ok() const { return reader_.ok(); }
  bool Seek(std::size_t pos) { return reader_.Seek(pos); }
  std::uint16_t U16() { return big_endian_ ? reader_.U16BE() : reader_.U16(); }
  std::uint32_t U32() { return big_endian_ ? reader_.U32BE() : reader_.U32(); }

 private:
  ByteReader reader_;
  bool big_endian_;
};

// The TIFF block after "Exif\0\0": header, then the first directory's
// entries, each tag, type, count and a 4-byte value (a SHORT sits in its
// first two bytes). The first entry with the tag decides.
Orientation OrientationOfTiff(ByteView tiff) {
  if (tiff.size() < kTiffHeaderBytes) return Orientation::kAsStored;
  bool big_endian = false;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big_endian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big_endian = true;
  } else {
    return Orientation::kAsStored;
  }
  TiffReader reader(tiff, big_endian);
  reader.Seek(2);
  const std::uint16_t magic = reader.U16();
  const std::uint32_t directory = reader.U32();
  // A directory inside the header would read the header as entries.
  if (!reader.ok() || magic != kTiffMagic || directory < kTiffHeaderBytes ||
      !reader.Seek(directory)) {
    return Orientation::kAsStored;
  }
  const std::uint16_t entries = reader.U16();
  // A directory that says it is longer than the block is not trusted for
  // any of its entries.
  if (!reader.ok() || std::size_t{entries} * kEntryBytes > tiff.size() - directory - 2) {
    return Orientation::kAsStored;
  }
  for (std::uint32_t i = 0; i < entries && reader.ok(); ++i) {
    const std::uint16_t tag = reader.U16();
    const std::uint16_t type = reader.U16();
    const std::uint32_t count = reader.U32();
    const std::uint16_t value = reader.U16();
    reader.U16();  // the value field's other half
    if (!reader.ok()) break;
    if (tag != kOrientationTag) continue;
    if (type != kTypeShort || count != 1) return Orientation::kAsStored;
    return OrientationFromValue(value);
  }
  return Orientation::kAsStored;
}

}  // namespace

Orientation ReadJpegOrientation(ByteView bytes) {
  ByteReader reader(bytes);
  if (reader.U8() != 0xFF || reader.U8() != 0xD8) return Orientation::kAsStored;
  // The markers before the first scan: each FF (any fill bytes), its code,
  // and for all but the stand-alone ones a big-endian length that counts
  // itself.
  while (reader.ok()) {
    if (reader.U8() != 0xFF) return Orientation::kAsStored;
    std::uint8_t code = reader.U8();
    while (code == 0xFF && reader.ok()) code = reader.U8();
    if (!reader.ok() || code == kStartOfScan || code == kEndOfImage) return Orientation::kAsStored;
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length
    const std::uint16_t length = reader.U16BE();
    if (!reader.ok() || length < 2) return Orientation::kAsStored;
    const ByteView block = reader.Bytes(length - 2u);
    if (!reader.ok()) return Orientation::kAsStored;
    if (code == kApp1 && block.size() >= kExifName.size() &&
        std::equal(kExifName.begin(), kExifName.end(), block.begin())) {
      return OrientationOfTiff(block.subspan(kExifName.size()));
    }
  }
  return Orientation::kAsStored;
}

}  // namespace tavrin
