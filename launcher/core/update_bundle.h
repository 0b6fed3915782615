#pragma once
// An update bundle: a .tar.xz holding exactly the files of the launcher
// folder that a release replaces, each a regular file at the top level:
// the three programs, dremlin-cli, config.ini and the skin. Anything else
// in it (another name, a folder, a link, a device, an absolute or ".."
// path, a name twice, a file over the size cap) refuses the whole bundle.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Largest single file and largest bundle content accepted.
inline constexpr std::uint64_t kMaxBundleFileBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxBundleTotalBytes = std::uint64_t{512} << 20;

// The names a bundle holds, every one of them exactly once.
const std::vector<std::string>& BundleFileNames();
// True for the names among them that are programs (unpacked executable).
bool IsBundleProgram(std::string_view name);

enum class BundleError {
  kNone,
  kUnreadable,   // not a tar.xz archive, or damaged
  kUnexpected,   // an entry that is not one of the expected regular files
  kDuplicate,    // a name twice
  kTooLarge,     // a file over kMaxBundleFileBytes, or the whole over kMaxBundleTotalBytes
  kIncomplete,   // an expected file is missing
  kWriteFailed,  // the staging folder could not be written
};

std::string_view BundleErrorName(BundleError error);

struct BundleResult {
  BundleError error = BundleError::kUnreadable;
  std::string detail;  // the entry concerned, for logs
  bool ok() const { return error == BundleError::kNone; }
};

// Reads every entry of a bundle held in memory and checks it, without
// writing anything.
BundleResult CheckBundleBytes(std::span<const std::uint8_t> bytes);

// Unpacks `bundle` into `staging`, which must not exist yet and is created
// (mode 0700). On any refusal `staging` is removed again.
BundleResult UnpackBundle(const std::filesystem::path& bundle,
                          const std::filesystem::path& staging);
// The same from an open file, read from its start: the file whose bytes
// were verified, never a name that could meanwhile name another file.
BundleResult UnpackBundle(int bundle_fd, const std::filesystem::path& staging);

}  // namespace tavrin
