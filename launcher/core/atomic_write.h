#pragma once
// Replaces a file's whole content in one step: the bytes go to a new,
// exclusive temporary file in the same folder, are flushed to the disk and
// then renamed over the target. Readers see the old or the new content,
// never a part; a symbolic link at the target is replaced by the file and
// its own target is left untouched.

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace tavrin {

struct AtomicWriteOptions {
  mode_t mode = 0644;
  // Also flush the folder after the rename, so that the new name survives a
  // power cut (journals need this; a record rewritten at every start does not).
  bool sync_folder = false;
};

// False when any step fails; the target is then as it was and no temporary
// file is left.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options = {});

// Flushes a folder's entries to the disk. False when it cannot.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace tavrin
