#include <windows.h>

#include <cerrno>

#include "common/windows_error.h"
#include "tool/files/input_file.h"

namespace tavrin::files_internal {
namespace {

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

InputFile::InputFile(const std::filesystem::path& path) {
  using Kind = ReadFailure::Kind;
  if (path.empty()) {
    failure_ = {Kind::kMissing, ENOENT};
    return;
  }
  // Read sharing only: a file that another program holds open for writing
  // is not read at all (a sharing violation), and nobody may start writing
  // it while we read. FILE_FLAG_BACKUP_SEMANTICS lets a folder open, so it
  // is refused as not a regular file rather than as unreadable.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = ErrnoFromWindowsError(GetLastError());
    failure_ = {error == ENOENT ? Kind::kMissing : Kind::kUnreadable, error};
    return;
  }
  file_ = reinterpret_cast<std::intptr_t>(handle);
  // Pipes, consoles and devices are not files on a disk.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    Classify(false, 0);
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    failure_ = {Kind::kUnreadable, ErrnoFromWindowsError(GetLastError())};
    Close();
    return;
  }
  const bool regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  Classify(regular, (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
  if (file_ != -1) CloseHandle(AsHandle(file_));
  file_ = -1;
}

bool InputFile::Read(std::uint8_t* into, std::size_t max, std::size_t& got, int& error_number) {
  const DWORD piece = max > (1u << 30) ? DWORD{1u << 30} : static_cast<DWORD>(max);
  DWORD n = 0;
  if (!ReadFile(AsHandle(file_), into, piece, &n, nullptr)) {
    error_number = ErrnoFromWindowsError(GetLastError());
    return false;
  }
  got = n;
  return true;
}

const std::uint8_t* InputFile::Map(int& error_number) {
  HANDLE mapping = CreateFileMappingW(AsHandle(file_), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    error_number = ErrnoFromWindowsError(GetLastError());
    return nullptr;
  }
  // The view keeps the mapping alive after its handle is closed; while it
  // is mapped, no other program can cut the file short.
  void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size_);
  if (data == nullptr) error_number = ErrnoFromWindowsError(GetLastError());
  CloseHandle(mapping);
  return static_cast<const std::uint8_t*>(data);
}

void InputFile::Unmap(const std::uint8_t* data, std::size_t) {
  if (data != nullptr) UnmapViewOfFile(data);
}

}  // namespace tavrin::files_internal
