// One step taken inside Dremlin for the window tests, which load this
// library there through a thread they start in it. It reads the step from
// the shared block "TavrinRemoteStep", takes it and then refuses to stay
// loaded, so the next load takes the next step.
//
// A drop builds the drop handle in Dremlin's memory, as the shell does, and
// posts WM_DROPFILES. A change of the button-face colour is made from
// inside, since wine tells another program's windows of a change of system
// colours but keeps the colours each program has read.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>

#include "tests/win32/remote_step.h"

namespace {

using tavrin::test::StepBlock;

void DropFile(const StepBlock& step) {
  const std::size_t length = wcsnlen(step.path, tavrin::test::kStepPathLength - 1);
  // The list of names ends with an empty one: two zeros after the last.
  const std::size_t size = sizeof(DROPFILES) + (length + 2) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (memory == nullptr) return;
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->pt = step.point;
  files->fNC = FALSE;
  files->fWide = TRUE;
  std::wmemcpy(reinterpret_cast<wchar_t*>(files + 1), step.path, length);
  GlobalUnlock(memory);
  const HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(step.window));
  // The window's DragFinish frees the handle once it has read it.
  if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) GlobalFree(memory);
}

void TakeStep() {
  HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, tavrin::test::kStepBlockName);
  if (block == nullptr) return;
  const auto* step =
      static_cast<const StepBlock*>(MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof(StepBlock)));
  if (step != nullptr) {
    switch (step->step) {
      case tavrin::test::RemoteStep::kDropFile:
        DropFile(*step);
        break;
      case tavrin::test::RemoteStep::kButtonFace: {
        const int element = COLOR_BTNFACE;
        SetSysColors(1, &element, &step->colour);
        break;
      }
    }
    UnmapViewOfFile(step);
  }
  CloseHandle(block);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  TakeStep();
  return FALSE;  // unloaded again at once
}
