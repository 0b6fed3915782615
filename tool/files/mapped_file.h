#pragma once
// The mapping variant of ReadWholeFile, for dremlin-cli's commands: the same
// files are accepted and refused for the same reasons (both open through one
// step), but the content is mapped into memory instead of copied.

#include <cstddef>
#include <filesystem>

#include "tool/files/whole_file.h"
#include "tool/picture/picture.h"

namespace tavrin {

// PATH mapped into memory: the decoders read the page cache in place, with
// no copy and no zero-filled buffer, which is a good part of the time a
// large photo takes. If another program cuts the file short while it is
// mapped, a POSIX process stops with SIGBUS; the command line accepts that,
// the window reads files whole instead. (Windows refuses to cut a mapped
// file.)
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // kNone when the content is mapped; else why there are no bytes.
  const ReadFailure& failure() const { return failure_; }
  ByteView bytes() const { return {data_, size_}; }

 private:
  ReadFailure failure_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tavrin
