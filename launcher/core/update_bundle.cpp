/*
 * Checks and unpacks update bundles with libarchive, reading tar inside xz only. CheckBundleBytes
 * and UnpackBundle both get a reader from NewReader and hand it to Walk, which applies the name,
 * type, duplicate and size rules entry by entry. Only the unpack passes a disk writer, so the
 * check writes nothing. After a successful walk each expected file and then the staging folder are
 * synced, and any failure removes the staging folder. The path overload of UnpackBundle only opens
 * the file and defers to the descriptor overload.
 */
#include "launcher/core/update_bundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "common/atomic_write.h"
#include "launcher/core/launcher_paths.h"

namespace tavrin {
namespace {

// Free the libarchive handle when the owning pointer goes out of scope, so every early return
// releases it.
struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ReadDeleter>;
using ArchiveWriter = std::unique_ptr<archive, WriteDeleter>;

// tar in xz only: the one format releases use, and the least code exposed.
ArchiveReader NewReader() {
  ArchiveReader reader(archive_read_new());
  // A reader that cannot register either handler is dropped, so callers get a null reader and
  // report kUnreadable.
  if (reader && (archive_read_support_filter_xz(reader.get()) != ARCHIVE_OK ||
                 archive_read_support_format_tar(reader.get()) != ARCHIVE_OK)) {
    reader.reset();
  }
  return reader;
}

// Exact, case-sensitive comparison, so a name such as "./config.ini" or "sub/Tavrin" is not
// expected.
bool IsExpectedName(std::string_view name) {
  const std::vector<std::string>& names = BundleFileNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Walks every entry of an opened archive. `writer` is null for a check
// only; else each accepted entry is written below `staging`.
BundleResult Walk(archive* reader, archive* writer, const std::filesystem::path& staging) {
  // seen makes a second entry of a name kDuplicate and lets the check after the loop report a
  // missing one as kIncomplete; total sums the data bytes of all entries.
  std::set<std::string, std::less<>> seen;
  std::uint64_t total = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK)
      return {BundleError::kUnreadable,
              archive_error_string(reader) ? archive_error_string(reader) : ""};

    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name != nullptr ? raw_name : "";
    // Only the expected names, as plain top-level regular files: no folder,
    // link (hard or symbolic), device or FIFO, no path at all.
    if (!IsExpectedName(name) || archive_entry_filetype(entry) != AE_IFREG ||
        archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
      return {BundleError::kUnexpected, name};
    }
    if (!seen.insert(name).second) return {BundleError::kDuplicate, name};
    // The header size is checked up front only when the archive records one; the block loop below
    // counts again, since the header may carry no size.
    if (archive_entry_size_is_set(entry) != 0 &&
        (archive_entry_size(entry) < 0 ||
         static_cast<std::uint64_t>(archive_entry_size(entry)) > kMaxBundleFileBytes)) {
      return {BundleError::kTooLarge, name};
    }

    if (writer != nullptr) {
      // The entry is renamed to an absolute path under staging, so the archive's own path is never
      // used; mode, owner and group are replaced as well, 0755 for programs, 0644 for the rest,
      // owner and group 0.
      const std::filesystem::path target = staging / name;
      archive_entry_set_pathname(entry, target.c_str());
      archive_entry_set_perm(entry, IsBundleProgram(name) ? 0755 : 0644);
      archive_entry_set_uid(entry, 0);
      archive_entry_set_gid(entry, 0);
      if (archive_write_header(writer, entry) != ARCHIVE_OK)
        return {BundleError::kWriteFailed, name};
    }

    std::uint64_t file_bytes = 0;
    for (;;) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int read = archive_read_data_block(reader, &block, &size, &offset);
      if (read == ARCHIVE_EOF) break;
      if (read != ARCHIVE_OK || offset < 0) return {BundleError::kUnreadable, name};
      // A sparse entry may place a block far out: the end counts.
      const std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
      // Example: a block of 4096 bytes at offset 268435000 ends at 268439096, above 268435456 (256
      // MiB), so the entry is refused though only 4096 bytes were read.
      if (end > kMaxBundleFileBytes) return {BundleError::kTooLarge, name};
      // Counts bytes actually read across all entries, so several files each under the file cap
      // still cannot pass 512 MiB together.
      total += size;
      if (total > kMaxBundleTotalBytes) return {BundleError::kTooLarge, name};
      file_bytes = std::max(file_bytes, end);
      if (writer != nullptr &&
          archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
        return {BundleError::kWriteFailed, name};
      }
    }
    if (writer != nullptr && archive_write_finish_entry(writer) != ARCHIVE_OK) {
      return {BundleError::kWriteFailed, name};
    }
  }
  // Reached only after end of archive, so a well-formed archive lacking a name is refused with the
  // first missing name in BundleFileNames order.
  for (const std::string& name : BundleFileNames()) {
    if (!seen.contains(name)) return {BundleError::kIncomplete, name};
  }
  return {BundleError::kNone, {}};
}

// Opened without following a link, so a link in staging fails the sync instead of syncing its
// target.
bool SyncFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

const std::vector<std::string>& BundleFileNames() {
  // Built once on the first call; initialization of a function-local static is thread-safe in
  // C++11 and later.
  static const std::vector<std::string> names = {
      ExecutableName("Tavrin"),
      ExecutableName(kToolProgramName),
      ExecutableName(kSiblingProgramName),
      ExecutableName("dremlin-cli"),
      std::string(kConfigFileName),
      std::string(kSkinFileName),
  };
  return names;
}

bool IsBundleProgram(std::string_view name) {
  // config.ini and the skin are data and get mode 0644 in Walk; every other expected name counts
  // as a program.
  return name != kConfigFileName && name != kSkinFileName && IsExpectedName(name);
}

std::string_view BundleErrorName(BundleError error) {
  switch (error) {
    case BundleError::kNone:
      return "ok";
    case BundleError::kUnreadable:
      return "unreadable";
    case BundleError::kUnexpected:
      return "unexpected entry";
    case BundleError::kDuplicate:
      return "duplicate entry";
    case BundleError::kTooLarge:
      return "too large";
    case BundleError::kIncomplete:
      return "incomplete";
    case BundleError::kWriteFailed:
      return "write failed";
  }
  return "unreadable";
}

BundleResult CheckBundleBytes(std::span<const std::uint8_t> bytes) {
  ArchiveReader reader = NewReader();
  // The detail names the library because there is no archive yet to report an error string.
  if (!reader) return {BundleError::kUnreadable, "libarchive"};
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return {BundleError::kUnreadable, {}};
  }
  // A null writer makes Walk only read and check; the empty staging path is never used.
  return Walk(reader.get(), nullptr, {});
}

BundleResult UnpackBundle(const std::filesystem::path& bundle,
                          const std::filesystem::path& staging) {
  const int fd = ::open(bundle.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // As before: a bundle that cannot be read is refused like a damaged one,
    // and the staging folder is not left behind.
    return {BundleError::kUnreadable, "cannot open the bundle"};
  }
  // The descriptor is closed here whatever the result; the descriptor overload leaves closing to
  // its caller.
  BundleResult result = UnpackBundle(fd, staging);
  ::close(fd);
  return result;
}

BundleResult UnpackBundle(int bundle_fd, const std::filesystem::path& staging) {
  std::error_code error;
  // create_directory returns false when staging already exists, so an existing folder, even an
  // empty one, is refused instead of reused.
  if (!std::filesystem::create_directory(staging, error) || error) {
    return {BundleError::kWriteFailed, "cannot create the staging folder"};
  }
  // Limits staging to the owner (0700) before any file is written into it.
  std::filesystem::permissions(staging, std::filesystem::perms::owner_all, error);

  // Starts as kUnreadable, so a reader or writer that cannot be created or opened, or a failed
  // seek, ends as a refused bundle.
  BundleResult result{BundleError::kUnreadable, {}};
  ArchiveReader reader = NewReader();
  ArchiveWriter writer(archive_write_disk_new());
  // The seek rewinds the descriptor, which ApplyDownloadedUpdate wrote to its end while hashing;
  // NO_OVERWRITE makes a name already present in staging fail.
  if (reader && writer && ::lseek(bundle_fd, 0, SEEK_SET) == 0 &&
      // Each entry is written at staging + its checked name, an absolute path
      // of our own making; the secure flags still refuse ".." and any link
      // on the way.
      archive_write_disk_set_options(
          writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                            ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE) ==
          ARCHIVE_OK &&
      archive_read_open_fd(reader.get(), bundle_fd, 1 << 16) == ARCHIVE_OK) {
    result = Walk(reader.get(), writer.get(), staging);
    // Closing explicitly lets the writer's final errors count, which the deleter alone would not
    // report.
    if (result.ok() && archive_write_close(writer.get()) != ARCHIVE_OK) {
      result = {BundleError::kWriteFailed, "closing"};
    }
  }
  // Everything staged reaches the disk before the swap relies on it.
  if (result.ok()) {
    // Files are synced before the folder, so the folder's entries name data already on disk.
    for (const std::string& name : BundleFileNames()) {
      if (!SyncFile(staging / name)) result = {BundleError::kWriteFailed, name};
    }
    if (result.ok() && !SyncFolder(staging)) result = {BundleError::kWriteFailed, "staging folder"};
  }
  // Any failure, syncing included, removes staging and everything unpacked into it.
  if (!result.ok()) std::filesystem::remove_all(staging, error);
  return result;
}

}  // namespace tavrin
