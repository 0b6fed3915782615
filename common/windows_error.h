#pragma once
// Windows error codes (GetLastError) as the errno values that the file
// layer reports on every system, so callers word one set of reasons.
// Built on Windows only.

#include <cstdint>

namespace tavrin {

int ErrnoFromWindowsError(std::uint32_t windows_error);

}  // namespace tavrin
