#pragma once
// Writing to an open file, and a private scratch file, on every system.
// A file is a POSIX descriptor or, on Windows, a HANDLE, carried as an
// integer (AtomicFile carries its file the same way); -1 means none.
//
// file_write_posix.cpp and file_write_win32.cpp implement this header.

#include <cstdint>
#include <filesystem>
#include <span>

namespace tavrin {

using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// Writes all of `bytes` at the file's position, going on after a short
// write or an interrupted call. False when the system refuses a write; the
// reason is then in errno (POSIX) or GetLastError (Windows).
bool WriteAll(NativeFile file, std::span<const std::uint8_t> bytes);

// A new file in `folder`, open for reading and writing, that no other
// process can open: on Linux it has no name at all; elsewhere it is a fresh
// name that goes at once (POSIX) or opened unshared and deleted on close
// (Windows). kNoFile when none can be made. The caller closes it
// (CloseNativeFile), and nothing of it remains.
NativeFile CreatePrivateFile(const std::filesystem::path& folder);
void CloseNativeFile(NativeFile file);

}  // namespace tavrin
