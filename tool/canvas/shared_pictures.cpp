#include "tool/canvas/shared_pictures.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrin {
namespace {

std::uint64_t HashBytes(ByteView bytes) {
  // Word-at-a-time multiply-rotate; hits are confirmed by comparing bytes.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h = (h << 29) | (h >> 35);
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h ^ (h >> 32);
}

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

std::shared_ptr<const SharedPicture> SharedPictures::Load(
    ByteView bytes, int keep_width, int keep_height, const std::shared_ptr<const Bytes>& owner) {
  if (bytes.empty()) return nullptr;
  const std::uint64_t hash = HashBytes(bytes);
  auto [begin, end] = held_.equal_range(hash);
  for (auto it = begin; it != end; ++it) {
    if (auto shared = it->second.lock();
        shared && KeepsEnough(shared->picture, keep_width, keep_height) &&
        std::equal(bytes.begin(), bytes.end(), shared->bytes->begin(), shared->bytes->end())) {
      return shared;
    }
  }

  Decoded<ObjectPicture> decoded = DecodeObjectPicture(bytes, keep_width, keep_height);
  if (!decoded) return nullptr;
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(decoded->kept_width, 0)) *
      static_cast<std::size_t>(std::max(decoded->kept_height, 0));
  if (pixels == 0 || decoded->width <= 0 || decoded->height <= 0 ||
      decoded->first.bgrt.size() != pixels * 4) {
    return nullptr;
  }

  auto shared = std::make_shared<SharedPicture>();
  shared->bytes = owner && bytes.data() == owner->data() && bytes.size() == owner->size()
                      ? owner
                      : std::make_shared<const Bytes>(bytes.begin(), bytes.end());
  shared->picture = std::move(*decoded);
  shared->opaque = FirstFrameOpaque(shared->picture);

  // Entries of pictures no object holds any more are dropped each time the
  // table has doubled, which keeps the sweep's cost constant per insert.
  if (held_.size() >= sweep_at_) {
    std::erase_if(held_, [](const auto& entry) { return entry.second.expired(); });
    sweep_at_ = std::max<std::size_t>(16, held_.size() * 2);
  }
  held_.emplace(hash, shared);
  return shared;
}

std::size_t SharedPictures::DistinctCount() const {
  return static_cast<std::size_t>(std::count_if(
      held_.begin(), held_.end(), [](const auto& entry) { return !entry.second.expired(); }));
}

}  // namespace tavrin
