#pragma once
// Replacing a file's whole content in one step. The new content goes to a
// new file in the target's folder, reaches the disk, and only then takes the
// target's name by a rename, so readers see the old content or the new one,
// never a part. Where the system allows (Linux O_TMPFILE), the new file has
// no name until it is complete, so a process killed while writing leaves
// nothing behind; elsewhere it is a hidden, exclusive file that a failure
// removes. On Windows the complete file takes the target's name with
// MoveFileExW, written through to the disk; a target that another program
// holds open without sharing its removal stays as it was.
//
// The rename replaces whatever the name is, a symbolic link included; a
// caller that wants to write through a link resolves it first.
//
// atomic_write_posix.cpp and atomic_write_win32.cpp implement this header.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tavrin {

// The step at which an atomic write stopped.
enum class AtomicWriteStep {
  kCreate,   // no new file could be made in the folder (nothing touched)
  kOwner,    // the new file could not be given the owner, group or mode asked for (nothing touched)
  kWrite,    // writing or flushing the new content failed (nothing touched)
  kReplace,  // the complete file could not take the target's name (target as it was)
};

struct AtomicWriteError {
  AtomicWriteStep step = AtomicWriteStep::kCreate;
  int error_number = 0;  // an errno value, also on Windows (ErrnoFromWindowsError)
  // On Windows the code GetLastError gave, which says more; 0 elsewhere.
  std::uint32_t system_error = 0;
};

struct AtomicWriteOptions {
  // Permission bits of the new file, whatever the umask; none gives a new
  // file's usual 0666 less the umask. Windows has no such bits: ignored.
  std::optional<std::uint32_t> mode = std::nullopt;
  // Owner and group of the new file; none keeps the process's own. Ignored
  // on Windows, where a replaced file keeps its security descriptor.
  std::optional<std::uint32_t> owner = std::nullopt;
  std::optional<std::uint32_t> group = std::nullopt;
  // Also flush the folder after the rename, so that the new name survives a
  // power cut (journals need this; a record rewritten at every start does
  // not). A folder that cannot be flushed then fails the write, although the
  // new content is in place.
  bool sync_folder = false;
};

// The new file while its content is written, for content that arrives in
// pieces (a download). Nothing of it stays unless Commit succeeds.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes the new file in `folder` with the options' mode, owner and group.
  // False, with `error` filled, when it cannot.
  bool Create(const std::filesystem::path& folder, const AtomicWriteOptions& options,
              AtomicWriteError* error = nullptr);
  bool Write(std::span<const std::uint8_t> bytes, AtomicWriteError* error = nullptr);
  bool Write(std::string_view bytes, AtomicWriteError* error = nullptr);
  // Flushes the content to the disk and gives it the name `target`,
  // replacing what is there. Afterwards the object holds nothing.
  bool Commit(const std::filesystem::path& target, AtomicWriteError* error = nullptr);
  // Drops the new file. errno is kept, for the caller's report.
  void Discard();

 private:
  std::filesystem::path NextName() const;

  std::filesystem::path folder_;
  std::filesystem::path path_;  // empty while the file has no name
  // The open file: a descriptor, or a Windows HANDLE; -1 when none.
  std::intptr_t file_ = -1;
  bool sync_folder_ = false;
};

// The whole content in one call. False when any step fails; the target is
// then as it was and no new file is left.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         const AtomicWriteOptions& options = {}, AtomicWriteError* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options = {}, AtomicWriteError* error = nullptr);

// Flushes a folder's entries to the disk. False when it cannot.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace tavrin
