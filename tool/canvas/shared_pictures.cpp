#include "tool/canvas/shared_pictures.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrin {
namespace {

// The key of the table. Hits are confirmed by comparing the bytes, so the
// key need not read them all: the size and the first and last four
// kilobytes (the headers, and the end of the data, which differs between
// any two photos). Reading every byte, or bytes spread over every page, of
// a large photo cost more than decoding what shows of it; different
// pictures that share this key cost only the comparison up to their first
// difference.
std::uint64_t HashBytes(ByteView bytes) {
  constexpr std::size_t kEdge = 4096;
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  auto mix = [&h, &bytes](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + at, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h = (h << 29) | (h >> 35);
  };
  if (bytes.size() <= 2 * kEdge) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) mix(i);
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  } else {
    for (std::size_t i = 0; i < kEdge; i += 8) mix(i);
    for (std::size_t i = bytes.size() - kEdge; i < bytes.size(); i += 8) mix(i);
  }
  return h ^ (h >> 32);
}

bool SameMemory(ByteView a, ByteView b) { return a.data() == b.data() && a.size() == b.size(); }

// A held picture serves when it keeps at least what is asked for.
bool KeepsEnough(const ObjectPicture& p, int keep_width, int keep_height) {
  return p.kept_width >= std::min(keep_width, p.width) &&
         p.kept_height >= std::min(keep_height, p.height);
}

bool FirstFrameOpaque(const ObjectPicture& picture) {
  const auto& bgrt = picture.first.bgrt;
  for (std::size_t i = 3; i < bgrt.size(); i += 4) {
    if (bgrt[i] != 0) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const SharedPicture> SharedPictures::Load(ByteView bytes, int keep_width,
                                                          int keep_height, ByteView owned,
                                                          const std::shared_ptr<const void>& owner,
                                                          bool upright) {
  if (bytes.empty()) return nullptr;
  // Pictures given ahead are known by where their bytes lie: the program's
  // artwork is never read for them.
  for (const auto& given : given_) {
    if (SameMemory(given->bytes, bytes) && KeepsEnough(given->picture, keep_width, keep_height)) {
      return given;
    }
  }
  const std::uint64_t hash = HashBytes(bytes);
  auto [begin, end] = held_.equal_range(hash);
  for (auto it = begin; it != end; ++it) {
    if (auto shared = it->second.lock();
        shared && shared->upright == upright &&
        KeepsEnough(shared->picture, keep_width, keep_height) &&
        (SameMemory(shared->bytes, bytes) ||
         std::equal(bytes.begin(), bytes.end(), shared->bytes.begin(), shared->bytes.end()))) {
      return shared;
    }
  }

  Decoded<ObjectPicture> decoded = upright
                                       ? DecodeUprightObjectPicture(bytes, keep_width, keep_height)
                                       : DecodeObjectPicture(bytes, keep_width, keep_height);
  if (!decoded) return nullptr;
  const std::size_t pixels = static_cast<std::size_t>(std::max(decoded->kept_width, 0)) *
                             static_cast<std::size_t>(std::max(decoded->kept_height, 0));
  if (pixels == 0 || decoded->width <= 0 || decoded->height <= 0 ||
      decoded->first.bgrt.size() != pixels * 4) {
    return nullptr;
  }

  auto shared = std::make_shared<SharedPicture>();
  if (owner && SameMemory(bytes, owned)) {
    shared->owner = owner;
    shared->bytes = owned;
  } else {
    auto copy = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    shared->bytes = *copy;
    shared->owner = std::move(copy);
  }
  shared->picture = std::move(*decoded);
  shared->opaque = FirstFrameOpaque(shared->picture);
  shared->upright = upright;

  // Entries of pictures no object holds any more are dropped each time the
  // table has doubled, which keeps the sweep's cost constant per insert.
  if (held_.size() >= sweep_at_) {
    std::erase_if(held_, [](const auto& entry) { return entry.second.expired(); });
    sweep_at_ = std::max<std::size_t>(16, held_.size() * 2);
  }
  held_.emplace(hash, shared);
  return shared;
}

void SharedPictures::Hold(ByteView bytes, ObjectPicture picture) {
  const std::size_t pixels = static_cast<std::size_t>(std::max(picture.kept_width, 0)) *
                             static_cast<std::size_t>(std::max(picture.kept_height, 0));
  if (bytes.empty() || pixels == 0 || picture.width <= 0 || picture.height <= 0 ||
      picture.first.bgrt.size() != pixels * 4) {
    return;
  }
  auto shared = std::make_shared<SharedPicture>();
  shared->bytes = bytes;
  shared->picture = std::move(picture);
  shared->opaque = FirstFrameOpaque(shared->picture);
  given_.push_back(std::move(shared));
}

std::size_t SharedPictures::DistinctCount() const {
  return given_.size() +
         static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(), [](const auto& entry) {
           return !entry.second.expired();
         }));
}

}  // namespace tavrin
