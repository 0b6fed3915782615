// The real Dremlin.exe, driven from outside as the system drives it: keys
// go in as input, buttons and drops as the messages their controls send, and
// what the window shows is read back from the screen and compared with what
// the core composes for the same steps. Each test starts its own Dremlin
// and ends it.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/utf8_path.h"
#include "tests/support/gif_writer.h"
#include "tests/support/picture_writers.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/remote_step.h"
#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/files/snapshot.h"
#include "tool/picture/box_image.h"

namespace tavrin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Image = std::vector<std::uint8_t>;  // 100 x 100, blue, green, red, rows from the top

constexpr int kSide = 100;
constexpr int kButtonId = 100;  // 按钮N has kButtonId + N

// A path of the build machine as wine names it: drive Z: is its root.
std::wstring WindowsPath(const char* unix_path) {
  std::wstring path = L"Z:" + WideFromUtf8(unix_path);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Waits for `done` to hold, looking again every few milliseconds: the other
// program works at its own pace. False when it still does not hold after
// `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    Sleep(5);
  }
  return true;
}

Rgb ButtonFace() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return {GetRValue(face), GetGValue(face), GetBValue(face)};
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// The visible dialogs (message boxes and file choosers) owned by `owner`.
std::vector<HWND> DialogsOwnedBy(HWND owner) {
  struct Search {
    HWND owner;
    std::vector<HWND> found;
  } search{owner, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == s->owner &&
            ClassOf(window) == L"#32770") {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND DialogOwnedBy(HWND owner) {
  HWND dialog = nullptr;
  WaitFor([&] {
    const std::vector<HWND> found = DialogsOwnedBy(owner);
    dialog = found.empty() ? nullptr : found.front();
    return dialog != nullptr;
  });
  return dialog;
}

// The texts of a message box's static controls, one after another.
std::wstring StaticTexts(HWND box) {
  std::wstring texts;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(data) += TextOf(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The name field of a file chooser: a combo box in Windows's chooser, an
// edit field in wine's.
void TypeName(HWND chooser, const std::filesystem::path& path) {
  SetDlgItemTextW(chooser, 0x47c, path.c_str());
  SetDlgItemTextW(chooser, 0x480, path.c_str());
}

void PressDialogButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Keys(std::initializer_list<std::pair<WORD, bool>> strokes) {
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : strokes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Press(WORD key) { Keys({{key, true}, {key, false}}); }

// What the screen shows in `area`: 0xAARRGGBB pixels, rows from the top.
std::vector<std::uint32_t> Grab(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (dib != nullptr) {
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    pixels.assign(first,
                  first + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SelectObject(memory, old);
    DeleteObject(dib);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

// What the screen shows of a window's top-left 100 x 100 pixels.
Image Shown(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  place.right = place.left + kSide;
  place.bottom = place.top + kSide;
  Image image;
  for (const std::uint32_t pixel : Grab(place)) {
    image.insert(image.end(),
                 {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                  static_cast<std::uint8_t>(pixel >> 16)});
  }
  return image;
}

COLORREF ShownPixel(HWND window, int x, int y) {
  RECT place{};
  GetWindowRect(window, &place);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, place.left + x, place.top + y);
  ReleaseDC(nullptr, screen);
  return colour;
}

// With TAVRIN_E2E_SHOTS naming a folder, what the screen shows of `window`'s
// client area goes there as a BMP file named `name`.
void SaveShot(HWND window, const char* name) {
  const char* folder = std::getenv("TAVRIN_E2E_SHOTS");
  if (folder == nullptr || *folder == '\0') return;
  RECT place{};
  GetClientRect(window, &place);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&place), 2);
  test::Dib dib;
  dib.width = place.right - place.left;
  dib.height = place.bottom - place.top;
  dib.pixels = Grab(place);
  test::WriteFile(std::filesystem::path(WindowsPath(folder)) / name, test::BmpFile(dib));
}

Image Solid(Rgb colour) {
  Image image;
  for (int i = 0; i < kSide * kSide; ++i) image.insert(image.end(), {colour.b, colour.g, colour.r});
  return image;
}

// A 24-bit BMP of `width` x `height` with a gradient, so a stretch shows.
Bytes GradientBmp(int width, int height) {
  test::Dib dib;
  dib.width = width;
  dib.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      dib.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 255 / width) << 16 |
                           static_cast<std::uint32_t>(y * 255 / height) << 8 | 0x60u);
    }
  }
  return test::BmpFile(dib);
}

// One Dremlin.exe, started for a test and ended with it.
class Dremlin {
 public:
  // `show` is the show command Dremlin is started with, as a shortcut gives it.
  explicit Dremlin(WORD show = SW_SHOWNORMAL) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    std::wstring command = L"\"" + WindowsPath(TAVRIN_DREMLIN_EXE) + L"\"";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
      ADD_FAILURE() << "cannot start Dremlin.exe: error " << GetLastError();
      return;
    }
    WaitFor([this] {
      main_ = FindWindowW(L"TavrinDremlin", L"Tavrin");
      DWORD owner = 0;
      if (main_ != nullptr) GetWindowThreadProcessId(main_, &owner);
      return main_ != nullptr && owner == process_.dwProcessId && IsWindowVisible(main_);
    });
    if (main_ == nullptr) {
      ADD_FAILURE() << "Dremlin's window did not appear";
      return;
    }
    EnumChildWindows(
        main_,
        [](HWND child, LPARAM data) -> BOOL {
          auto* self = reinterpret_cast<Dremlin*>(data);
          const std::wstring kind = ClassOf(child);
          if (kind == L"TavrinCartoonBox") self->canvas_ = child;
          if (kind == L"TavrinPicBox") self->box_ = child;
          const int id = GetDlgCtrlID(child) - kButtonId;
          if (kind == L"Button" && id >= 1 && id <= 8)
            self->buttons_[static_cast<std::size_t>(id)] = child;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
  }

  ~Dremlin() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, INFINITE);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  bool started() const { return main_ != nullptr && canvas_ != nullptr && box_ != nullptr; }
  HWND main() const { return main_; }
  HWND canvas() const { return canvas_; }
  HWND box() const { return box_; }
  HWND button(int number) const { return buttons_[static_cast<std::size_t>(number)]; }

  // A click of 按钮N, as the button tells its window. Posted: the handler
  // may open a modal dialog.
  void Click(int number) const {
    PostMessageW(main_, WM_COMMAND, MAKEWPARAM(kButtonId + number, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button(number)));
  }

  // Brings the window to the front, where the keys go.
  bool Activate() const {
    SetForegroundWindow(main_);
    return WaitFor([this] { return GetForegroundWindow() == main_; });
  }

  // The control that holds Dremlin's keyboard focus.
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(process_.dwThreadId, &info);
    return info.hwndFocus;
  }

  // Drops the file at `path` on `target` at the middle of it, as the shell
  // does: the drop handle is made inside Dremlin.
  bool Drop(HWND target, const std::filesystem::path& path) const {
    test::StepBlock step{};
    step.step = test::RemoteStep::kDropFile;
    step.window = reinterpret_cast<ULONG_PTR>(target);
    step.point = {kSide / 2, kSide / 2};
    wcsncpy(step.path, path.c_str(), test::kStepPathLength - 1);
    return TakeStep(step);
  }

  // Changes the system's button-face colour as Dremlin sees it.
  bool SetButtonFace(COLORREF colour) const {
    test::StepBlock step{};
    step.step = test::RemoteStep::kButtonFace;
    step.colour = colour;
    return TakeStep(step);
  }

  // Takes `step` inside Dremlin: our library, loaded there by a thread we
  // start in it, takes it and unloads itself.
  bool TakeStep(const test::StepBlock& step) const {
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(test::StepBlock), test::kStepBlockName);
    if (block == nullptr) return false;
    void* view = MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, sizeof(test::StepBlock));
    if (view == nullptr) {
      CloseHandle(block);
      return false;
    }
    *static_cast<test::StepBlock*>(view) = step;
    UnmapViewOfFile(view);

    const std::wstring library = WindowsPath(TAVRIN_REMOTE_STEP_DLL);
    const SIZE_T size = (library.size() + 1) * sizeof(wchar_t);
    void* remote =
        VirtualAllocEx(process_.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool done = remote != nullptr &&
                WriteProcessMemory(process_.hProcess, remote, library.c_str(), size, nullptr);
    if (done) {
      // The system's libraries lie at the same place in every program.
      auto* load = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
      HANDLE thread = CreateRemoteThread(process_.hProcess, nullptr, 0, load, remote, 0, nullptr);
      done = thread != nullptr && WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0;
      if (thread != nullptr) CloseHandle(thread);
    }
    if (remote != nullptr) VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
    CloseHandle(block);
    return done;
  }

  // 按钮7 with the file name `path` typed into its dialog: the bytes saved.
  Bytes SaveBox(const std::filesystem::path& path) const {
    Click(7);
    HWND save = DialogOwnedBy(main_);
    if (save == nullptr) {
      ADD_FAILURE() << "no save dialog";
      return {};
    }
    TypeName(save, path);
    PressDialogButton(save, IDOK);
    if (!WaitFor([&] { return DialogsOwnedBy(main_).empty() && std::filesystem::exists(path); })) {
      ADD_FAILURE() << "nothing saved as " << path.string();
      return {};
    }
    Bytes saved;
    // Read once it is whole.
    WaitFor([&] {
      saved = test::ReadFile(path);
      return saved.size() == 30054;
    });
    return saved;
  }

  bool Shows(HWND control, const Image& expected) const {
    return WaitFor([&] { return Shown(control) == expected; });
  }

  // Esc, or anything else that closes the window: the program ends, with 0.
  bool EndsWithZero() const {
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return false;
    DWORD status = 1;
    GetExitCodeProcess(process_.hProcess, &status);
    return status == 0;
  }

  HANDLE process() const { return process_.hProcess; }

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  HWND canvas_ = nullptr;
  HWND box_ = nullptr;
  std::array<HWND, 9> buttons_{};
};

// What the canvas shows after its start, `pic` set (if any) and the badges.
Image CanvasAfter(const Bytes* pic, std::initializer_list<ByteView> overlays) {
  std::unique_ptr<CartoonBox> canvas = NewBadgeCanvas(ButtonFace(), Resampling::kAverage);
  if (pic != nullptr) canvas->SetPic(*pic);
  for (ByteView overlay : overlays) ApplyBadge(*canvas, overlay);
  return canvas->ComposeCanvas(canvas->Bounds());
}

Bytes SnapshotOf(const Image& shown) {
  return SnapshotControl({shown, kSide, kSide}, kSide, kSide, Resampling::kAverage);
}

Image BoxShowing(const Bytes& bytes) {
  return BoxPicture(bytes).BoxImage(ButtonFace(), Resampling::kAverage);
}

// The test display has 24 bits per pixel: the box and the canvas average.
TEST(DremlinWindowTest, StartsCentredInItsNormalStateAlsoWhenAskedToMaximise) {
  for (const WORD show : {WORD{SW_SHOWNORMAL}, WORD{SW_SHOWMAXIMIZED}, WORD{SW_HIDE}}) {
    Dremlin dremlin(show);
    ASSERT_TRUE(dremlin.started()) << show;
    EXPECT_FALSE(IsZoomed(dremlin.main())) << show;
    EXPECT_TRUE(IsWindowVisible(dremlin.main())) << show;
    const LONG style = GetWindowLongW(dremlin.main(), GWL_STYLE);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    RECT outer{};
    GetWindowRect(dremlin.main(), &outer);
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(outer.right - outer.left, 404) << show;
    EXPECT_EQ(outer.bottom - outer.top, 215) << show;
    EXPECT_EQ(outer.left, (screen_width - 404) / 2) << show;
    EXPECT_EQ(outer.top, (screen_height - 215) / 2) << show;
    EXPECT_TRUE(dremlin.Shows(dremlin.canvas(), CanvasAfter(nullptr, {})));
    EXPECT_TRUE(
        dremlin.Shows(dremlin.box(), BoxShowing(Bytes(SampleBox().begin(), SampleBox().end()))));
    ASSERT_TRUE(dremlin.Activate());
    Press(VK_ESCAPE);
    EXPECT_TRUE(dremlin.EndsWithZero()) << show;
  }
}

TEST(DremlinWindowTest, TabAndShiftTabCycleThroughTheControlsAndEscCloses) {
  Dremlin dremlin;
  ASSERT_TRUE(dremlin.started());
  ASSERT_TRUE(dremlin.Activate());
  ASSERT_TRUE(WaitFor([&] { return dremlin.Focus() == dremlin.canvas(); }))
      << "the canvas has the focus first";
  if (dremlin.Shows(dremlin.canvas(), CanvasAfter(nullptr, {})))
    SaveShot(dremlin.main(), "dremlin-win32.bmp");
  const std::map<HWND, std::string> names = [&] {
    std::map<HWND, std::string> n{{dremlin.canvas(), "动画框1"}};
    for (int i = 1; i <= 8; ++i) n[dremlin.button(i)] = "按钮" + std::to_string(i);
    return n;
  }();
  const auto focused_after = [&](std::initializer_list<std::pair<WORD, bool>> keys) {
    const HWND before = dremlin.Focus();
    Keys(keys);
    WaitFor([&] { return dremlin.Focus() != before; }, 10s);
    const auto name = names.find(dremlin.Focus());
    return name != names.end() ? name->second : std::string("(another window)");
  };
  const std::vector<std::string> forward = {"按钮1", "按钮2", "按钮3", "按钮4",  "按钮5",
                                            "按钮6", "按钮8", "按钮7", "动画框1"};
  for (const std::string& next : forward) {
    EXPECT_EQ(focused_after({{VK_TAB, true}, {VK_TAB, false}}), next);
  }
  const std::vector<std::string> backward = {"按钮7", "按钮8", "按钮6", "按钮5",  "按钮4",
                                             "按钮3", "按钮2", "按钮1", "动画框1"};
  for (const std::string& next : backward) {
    EXPECT_EQ(focused_after({{VK_SHIFT, true}, {VK_TAB, true}, {VK_TAB, false}, {VK_SHIFT, false}}),
              next);
  }
  Press(VK_ESCAPE);
  EXPECT_TRUE(dremlin.EndsWithZero());
}

TEST(DremlinWindowTest, ADroppedFileOpensInThePaneItLandsOn) {
  test::TempFolder folder;
  const Bytes photo = GradientBmp(50, 80);
  test::WriteFile(folder / "photo.bmp", photo);
  Dremlin dremlin;
  ASSERT_TRUE(dremlin.started());

  // On the canvas the new picture is the background under the start
  // object; a badge brings it up.
  ASSERT_TRUE(dremlin.Drop(dremlin.canvas(), folder / "photo.bmp"));
  dremlin.Click(3);
  EXPECT_TRUE(dremlin.Shows(dremlin.canvas(), CanvasAfter(&photo, {PhoneOverlay()})));

  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "photo.bmp"));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), BoxShowing(photo)));

  // A large picture is decoded off the window's thread and then shown; a
  // newer picture supersedes one still being decoded.
  const Bytes large = GradientBmp(1600, 1200);  // 5.8 MB, 1.9 megapixels
  ASSERT_FALSE(QuickToDecode(large));
  test::WriteFile(folder / "large.bmp", large);
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "large.bmp"));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), BoxShowing(large)));
  const Bytes small = GradientBmp(30, 20);
  test::WriteFile(folder / "small.bmp", small);
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "large.bmp"));
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "small.bmp"));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), BoxShowing(small)));
  EXPECT_EQ(dremlin.SaveBox(folder / "after-small.jpg"), SnapshotOf(BoxShowing(small)));
  // A save right after a large picture records it, decoded or not yet.
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "small.bmp"));
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "large.bmp"));
  EXPECT_EQ(dremlin.SaveBox(folder / "after-large.jpg"), SnapshotOf(BoxShowing(large)));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), BoxShowing(large)));

  // A file that is no picture leaves the box its background colour.
  test::WriteFile(folder / "five.bin", "12345");
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "five.bin"));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), Solid(ButtonFace())));
}

TEST(DremlinWindowTest, TheBoxFollowsAChangeOfSystemColours) {
  test::TempFolder folder;
  test::WriteFile(folder / "five.bin", "12345");
  Dremlin dremlin;
  ASSERT_TRUE(dremlin.started());
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "five.bin"));
  const Rgb face = ButtonFace();
  ASSERT_TRUE(dremlin.Shows(dremlin.box(), Solid(face)));

  ASSERT_TRUE(dremlin.SetButtonFace(RGB(90, 160, 210)));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), Solid({90, 160, 210})));
  ASSERT_TRUE(dremlin.SetButtonFace(RGB(face.r, face.g, face.b)));
  EXPECT_TRUE(dremlin.Shows(dremlin.box(), Solid(face)));
}

TEST(DremlinWindowTest, AGifPlaysEachImageForItsDelay) {
  namespace gif = test::gif_writer;
  // Four images of four colours, shown 0.2, 0.4, 0.6 and 0.8 s.
  const std::vector<std::uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  const std::array<COLORREF, 4> colours = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                           RGB(255, 255, 0)};
  const std::array<int, 4> delays_ms = {200, 400, 600, 800};
  std::vector<gif::GifImageSpec> images;
  for (std::uint8_t i = 0; i < 4; ++i)
    images.push_back(gif::SolidImage(0, 0, 4, 4, i, 0, delays_ms[i] / 10));
  test::TempFolder folder;
  test::WriteFile(folder / "four.gif", gif::WriteGif(gif::Screen(4, 4, palette, images)));

  Dremlin dremlin;
  ASSERT_TRUE(dremlin.started());
  ASSERT_TRUE(dremlin.Drop(dremlin.box(), folder / "four.gif"));
  ASSERT_TRUE(WaitFor([&] { return ShownPixel(dremlin.box(), 50, 50) == colours[0]; }));

  // The images seen in the middle of the box, each with how long it stayed,
  // over three rounds.
  struct Seen {
    int image;
    Clock::time_point since;
  };
  std::vector<Seen> seen;
  std::vector<std::vector<double>> shown_ms(4);
  const auto end = Clock::now() + 6500ms;
  while (Clock::now() < end) {
    const COLORREF pixel = ShownPixel(dremlin.box(), 50, 50);
    const auto image = std::find(colours.begin(), colours.end(), pixel);
    ASSERT_NE(image, colours.end()) << "a colour of no image: " << std::hex << pixel;
    const int index = static_cast<int>(image - colours.begin());
    if (seen.empty() || seen.back().image != index) {
      const auto now = Clock::now();
      if (!seen.empty()) {
        // Each image follows the one before it.
        EXPECT_EQ(index, (seen.back().image + 1) % 4);
        if (seen.size() > 1) {
          shown_ms[static_cast<std::size_t>(seen.back().image)].push_back(
              std::chrono::duration<double, std::milli>(now - seen.back().since).count());
        }
      }
      seen.push_back({index, now});
    }
    Sleep(2);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_GE(shown_ms[i].size(), 2u) << "image " << i << " was not seen twice whole";
    std::sort(shown_ms[i].begin(), shown_ms[i].end());
    const double typical = shown_ms[i][shown_ms[i].size() / 2];
    // The screen is read every few milliseconds and wine shows a drawn
    // image a moment later, so an image may seem a little shorter; a busy
    // machine only ever makes it longer, so the bound above is wider.
    EXPECT_GE(typical, delays_ms[i] - 100.0) << "image " << i;
    EXPECT_LE(typical, delays_ms[i] + 400.0) << "image " << i;
  }
}

TEST(DremlinWindowTest, AFailedSaveShowsAnErrorAndLeavesTheFile) {
  test::TempFolder folder;
  const std::filesystem::path target = folder / "held.jpg";
  test::WriteFile(target, "old content");
  // Another program holds the file open and shares nothing.
  HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  Dremlin dremlin;
  ASSERT_TRUE(dremlin.started());
  for (const int button : {2, 7}) {
    dremlin.Click(button);
    HWND save = DialogOwnedBy(dremlin.main());
    ASSERT_NE(save, nullptr) << "no save dialog for 按钮" << button;
    TypeName(save, target);
    PressDialogButton(save, IDOK);
    // The file is there: the chooser asks before it is replaced.
    HWND replace = DialogOwnedBy(save);
    ASSERT_NE(replace, nullptr) << "no question before replacing";
    PressDialogButton(replace, IDYES);
    HWND error = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (HWND box : DialogsOwnedBy(dremlin.main())) {
        if (TextOf(box) == L"错误：") error = box;
      }
      return error != nullptr;
    })) << "no error box after 按钮"
        << button;
    const std::wstring text = StaticTexts(error);
    EXPECT_NE(text.find(L"没有保存"), std::wstring::npos) << Utf8FromWide(text);
    EXPECT_NE(text.find(target.wstring()), std::wstring::npos) << Utf8FromWide(text);
    PressDialogButton(error, IDOK);
    ASSERT_TRUE(WaitFor([&] { return DialogsOwnedBy(dremlin.main()).empty(); }));
  }
  CloseHandle(held);
  EXPECT_EQ(folder.Read("held.jpg"), "old content");
  ASSERT_TRUE(dremlin.Activate());
  Press(VK_ESCAPE);
  EXPECT_TRUE(dremlin.EndsWithZero());
}

// Where a window lies, and its size.
struct Place {
  LONG left = 0;
  LONG top = 0;
  LONG width = 0;
  LONG height = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

void PrintTo(const Place& p, std::ostream* out) {
  *out << p.left << "," << p.top << " " << p.width << "x" << p.height;
}

// A control's place in its window's client area.
Place PlaceOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST(DremlinWindowTest, ADpiChangeScalesTheLayoutButNotThePictures) {
  Dremlin dremlin;
  ASSERT_TRUE(dremlin.started());
  const Image canvas = CanvasAfter(nullptr, {});
  ASSERT_TRUE(dremlin.Shows(dremlin.canvas(), canvas));
  // The message points at the window's new place. The place is written at
  // the same address in both programs, so it is read right whether the
  // message is handed on as it is or its rectangle is copied over.
  void* remote = nullptr;
  for (std::uintptr_t at = 0x10000000; at < 0x40000000 && remote == nullptr; at += 0x100000) {
    void* wanted = reinterpret_cast<void*>(at);
    if (VirtualAlloc(wanted, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE) != wanted)
      continue;
    if (VirtualAllocEx(dremlin.process(), wanted, sizeof(RECT), MEM_COMMIT | MEM_RESERVE,
                       PAGE_READWRITE) == wanted) {
      remote = wanted;
    } else {
      VirtualFree(wanted, 0, MEM_RELEASE);
    }
  }
  ASSERT_NE(remote, nullptr);
  const struct {
    int dpi;
    Place canvas, box, button1, button4, button7;
  } cases[] = {
      {144,
       {11, 14, 100, 100},
       {432, 12, 100, 100},
       {30, 170, 90, 35},
       {192, 12, 132, 36},
       {468, 203, 90, 35}},
      {192,
       {14, 18, 100, 100},
       {576, 16, 100, 100},
       {40, 226, 120, 46},
       {256, 16, 176, 48},
       {624, 270, 120, 46}},
      {96,
       {7, 9, 100, 100},
       {288, 8, 100, 100},
       {20, 113, 60, 23},
       {128, 8, 88, 24},
       {312, 135, 60, 23}},
  };
  for (const auto& c : cases) {
    const RECT suggested{50, 40, 50 + MulDiv(404, c.dpi, 96), 40 + MulDiv(215, c.dpi, 96)};
    ASSERT_TRUE(
        WriteProcessMemory(dremlin.process(), remote, &suggested, sizeof suggested, nullptr));
    *static_cast<RECT*>(remote) = suggested;
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(dremlin.main(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
                                    reinterpret_cast<LPARAM>(remote), SMTO_BLOCK, 30000, &answer));
    RECT outer{};
    GetWindowRect(dremlin.main(), &outer);
    EXPECT_EQ((Place{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}),
              (Place{suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top}))
        << c.dpi;
    EXPECT_EQ(PlaceOf(dremlin.canvas()), c.canvas) << c.dpi;
    EXPECT_EQ(PlaceOf(dremlin.box()), c.box) << c.dpi;
    EXPECT_EQ(PlaceOf(dremlin.button(1)), c.button1) << c.dpi;
    EXPECT_EQ(PlaceOf(dremlin.button(4)), c.button4) << c.dpi;
    EXPECT_EQ(PlaceOf(dremlin.button(7)), c.button7) << c.dpi;
    // The canvas and the box keep 100 x 100 device pixels, each decided by the core.
    EXPECT_TRUE(dremlin.Shows(dremlin.canvas(), canvas)) << c.dpi;
  }
  VirtualFreeEx(dremlin.process(), remote, 0, MEM_RELEASE);
  VirtualFree(remote, 0, MEM_RELEASE);
  ASSERT_TRUE(dremlin.Activate());
  Press(VK_ESCAPE);
  EXPECT_TRUE(dremlin.EndsWithZero());
}

}  // namespace
}  // namespace tavrin
