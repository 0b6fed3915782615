#pragma once
// What the updater's tests share: key pairs made with the minisign tool,
// releases signed with them, and tar.xz bundles written entry by entry
// (hostile ones included) with libarchive.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tavrin::test {

// A minisign key pair without a password, made in a folder of its own.
class MinisignKey {
 public:
  MinisignKey();
  const std::filesystem::path& public_key_file() const { return public_key_; }
  std::string public_key_text() const;
  // Signs `file` into `file`.minisig (or `signature`) with `trusted_comment`.
  void Sign(const std::filesystem::path& file, std::string_view trusted_comment,
            const std::filesystem::path& signature = {}) const;

 private:
  TempFolder folder_;
  std::filesystem::path public_key_;
  std::filesystem::path secret_key_;
};

// "tavrin-release serial=<serial> version=<version>"
std::string ReleaseComment(std::uint64_t serial, std::string_view version);

struct BundleEntry {
  enum class Kind { kFile, kFolder, kSymlink, kHardlink, kFifo };
  std::string name;
  std::string content;  // kFile: the bytes; kSymlink / kHardlink: the target
  Kind kind = Kind::kFile;
  std::int64_t claimed_size = -1;  // kFile: a header size other than content's
};

// The entries of a complete bundle of `version`: every expected file, each
// holding "<name> <version>", config.ini marking the version.
std::vector<BundleEntry> CompleteBundle(std::string_view version);

// The entries as a tar.xz archive.
std::string MakeTarXz(const std::vector<BundleEntry>& entries);

// Everything below `folder`, one line per entry in name order: a file with
// its mode and whole content, a folder, a link with its target. Two equal
// snapshots mean a folder left byte for byte as it was.
std::string FolderSnapshot(const std::filesystem::path& folder);

}  // namespace tavrin::test
