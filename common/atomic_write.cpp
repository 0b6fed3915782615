// The parts of the atomic writer that are the same on every system.

#include "common/atomic_write.h"

namespace tavrin {

namespace fs = std::filesystem;

// Views the text's characters as bytes without copying and hands them to the span overload.
bool AtomicFile::Write(std::string_view bytes, AtomicWriteError* error) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

bool WriteFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                         const AtomicWriteOptions& options, AtomicWriteError* error) {
  // A bare name such as "notes.txt" has no parent path, so the new file is made in ".", where that
  // name resolves, and the rename stays within one folder.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  AtomicFile file;
  // The chain stops at the first failing step, which has already filled error. The AtomicFile
  // destructor then drops any new file, so only a successful Commit leaves one behind.
  return file.Create(folder, options, error) && file.Write(bytes, error) &&
         file.Commit(target, error);
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options, AtomicWriteError* error) {
  return WriteFileAtomically(
      target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), options,
      error);
}

}  // namespace tavrin
