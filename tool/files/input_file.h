#pragma once
// The one step that opens a file for reading and decides whether it may be
// read at all, shared by ReadWholeFile and MappedFile so that both accept
// and refuse the same files for the same reasons. Internal to tool/files;
// input_file_posix.cpp and input_file_win32.cpp implement the opening.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "tool/files/whole_file.h"

namespace tavrin::files_internal {

class InputFile {
 public:
  // Opens `path` for reading while other programs may read it but not write
  // it. failure() is kNone only for a regular file of 1 byte up to
  // limits::kMaxInputBytes; an empty path touches nothing.
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const ReadFailure& failure() const { return failure_; }
  // The length the file had when it was opened.
  std::size_t size() const { return size_; }

  // Reads the next bytes into [into, into + max): false with an errno value
  // in `error_number` on a read error; `got` is 0 at the end of the file.
  bool Read(std::uint8_t* into, std::size_t max, std::size_t& got, int& error_number);
  // The whole content mapped read-only, or nullptr with `error_number`.
  const std::uint8_t* Map(int& error_number);
  static void Unmap(const std::uint8_t* data, std::size_t size);

 private:
  // The rules on what was opened, the same on every system.
  void Classify(bool regular, std::uint64_t size);
  void Close();

  ReadFailure failure_;
  std::size_t size_ = 0;
  std::intptr_t file_ = -1;  // a descriptor, or a Windows HANDLE
};

}  // namespace tavrin::files_internal
