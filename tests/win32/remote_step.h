#pragma once
// What the window tests hand the library they load into Dremlin
// (remote_step.cpp) in a shared block of memory: the step to take there and
// what it needs.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tavrin::test {

inline constexpr wchar_t kStepBlockName[] = L"Local\\TavrinRemoteStep";
inline constexpr std::size_t kStepPathLength = 1024;

enum class RemoteStep : std::uint32_t {
  kDropFile,    // drop `path` on `window` at `point`, as the shell does
  kButtonFace,  // change the system's button-face colour to `colour`
};

struct StepBlock {
  RemoteStep step;
  std::uint64_t window;  // the HWND, the same number in every program
  POINT point;           // in the window's client area
  COLORREF colour;
  wchar_t path[kStepPathLength];
};

}  // namespace tavrin::test
