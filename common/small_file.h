#pragma once
// Reading a small file whole: a profile, a record, a journal, a signature.
// The read never takes more than the limit (plus one byte to tell that the
// file is larger), whatever size the file claims or grows to while it is
// read, and only a regular file is read: a folder, a FIFO or a device reads
// as missing, and opening one never waits for a writer.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin {

struct SmallFileOptions {
  // Most bytes the file may hold.
  std::size_t max_bytes = 4096;
  // A larger file: false reads as missing; true gives its first max_bytes.
  bool cut_at_limit = false;
  // A symbolic link at the path: true reads the file it names; false reads
  // as missing (for files in a folder that others may write to).
  bool follow_links = true;
};

// The file's bytes; nothing when it is missing, not a regular file, cannot
// be read, or is larger than the options allow.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file,
                                         const SmallFileOptions& options = {});

}  // namespace tavrin
