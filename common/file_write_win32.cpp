/*
 * Windows versions of the file-writing helpers. WriteAll feeds a HANDLE in pieces until every byte
 * is written. CreatePrivateFile makes an unshared scratch file that the system deletes once its
 * handle closes, and CloseNativeFile closes it. Handles travel as NativeFile integers and AsHandle
 * turns them back.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "common/file_write.h"

namespace tavrin {
namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

bool WriteAll(NativeFile file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // WriteFile takes at most a DWORD at once.
    const DWORD piece =
        bytes.size() > (1u << 30) ? DWORD{1u << 30} : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(AsHandle(file), bytes.data(), piece, &written, nullptr)) return false;
    // A write that takes nothing would repeat forever, so it fails with an error set for the
    // caller.
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes = bytes.subspan(written);
  }
  return true;
}

NativeFile CreatePrivateFile(const std::filesystem::path& folder) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = L".private-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter.fetch_add(1));
    // No sharing: nobody else opens it; it goes when its handle closes.
    HANDLE handle = CreateFileW(
        (folder / name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return reinterpret_cast<NativeFile>(handle);
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_EXISTS && why != ERROR_ALREADY_EXISTS) break;
  }
  return kNoFile;
}

void CloseNativeFile(NativeFile file) {
  if (file != kNoFile) CloseHandle(AsHandle(file));
}

}  // namespace tavrin
