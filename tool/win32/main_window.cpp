// Dremlin.exe: the avatar tool's window, natively on Windows. The window
// only draws, asks and starts things: the canvas, the box's picture, the
// snapshots and the files are the core's, as in the Qt window and
// dremlin-cli, so a save writes byte for byte what they write.

#include <windows.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_path.h"
#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/canvas/cartoon_box.h"
#include "tool/files/common_dlg.h"
#include "tool/files/whole_file.h"
#include "tool/files/window_texts.h"
#include "tool/picture/box_image.h"
#include "tool/win32/box_loader.h"
#include "tool/win32/box_player.h"

namespace tavrin::win32 {
namespace {

constexpr int kSide = kControlSide;
constexpr int kOuterWidth = 404;
constexpr int kOuterHeight = 215;
constexpr wchar_t kWindowClass[] = L"TavrinDremlin";
constexpr wchar_t kCanvasClass[] = L"TavrinCartoonBox";
constexpr wchar_t kBoxClass[] = L"TavrinPicBox";

struct Window;
using Handler = void (*)(Window&);

// Control ids: 按钮N has kButtonId + N, clear of IDOK and IDCANCEL (1 and
// 2), which the dialog keys send for Enter and Esc.
constexpr int kButtonId = 100;

struct ButtonLayout {
  int id;      // the button's number N
  RECT place;  // left, top, width, height at 96 dots per inch
  const char* text;
  bool caption_font;  // 宋体 at 12 pixels; else the system's default GUI font
  Handler handler;
};

void ChangeCanvasPicture(Window& w);
void SaveCanvasPicture(Window& w);
void ChangeBoxPicture(Window& w);
void SaveBoxPicture(Window& w);
void Badge(Window& w, ByteView overlay);

// In tab order: the canvas comes first, then these.
constexpr ButtonLayout kButtons[] = {
    {1, {20, 113, 60, 23}, "更改图片", true, ChangeCanvasPicture},
    {2, {20, 136, 60, 23}, "保存图片", true, SaveCanvasPicture},
    {3, {128, 32, 88, 24}, "iPhone头像", false, [](Window& w) { Badge(w, PhoneOverlay()); }},
    {4, {128, 8, 88, 24}, "情侣红钻头像", false, [](Window& w) { Badge(w, RedDiamondOverlay()); }},
    {5, {128, 56, 88, 24}, "QQ会员头像", false, [](Window& w) { Badge(w, MemberOverlay()); }},
    {6, {128, 80, 88, 24}, "SVIP头像", false, [](Window& w) { Badge(w, SvipOverlay()); }},
    {8, {312, 112, 60, 23}, "更改图片", true, ChangeBoxPicture},
    {7, {312, 135, 60, 23}, "保存图片", true, SaveBoxPicture},
};

struct Window {
  HWND hwnd = nullptr;
  HWND canvas_hwnd = nullptr;
  HWND box_hwnd = nullptr;
  HWND hint_hwnd = nullptr;
  std::array<HWND, 9> buttons{};  // by number
  HWND focus = nullptr;           // the control to give the focus back to
  HFONT caption_font = nullptr;
  HFONT text_font = nullptr;
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  std::unique_ptr<CartoonBox> canvas;
  std::unique_ptr<BoxPlayer> box;
  std::unique_ptr<BoxLoader> box_loader;  // large pictures for the box
  std::array<CommonDlg, 4> dialogs{StoredDialog(1), StoredDialog(2), StoredDialog(3),
                                   StoredDialog(4)};

  CommonDlg& Dialog(int number) { return dialogs[static_cast<std::size_t>(number - 1)]; }
  int Scale(int pixels) const {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  }
};

Rgb ButtonFace() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return {GetRValue(face), GetGValue(face), GetBValue(face)};
}

// Averaging above 16 bits per pixel, else the nearest pixel.
Resampling DisplayResampling() {
  HDC screen = GetDC(nullptr);
  const int depth =
      screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return depth > 16 ? Resampling::kAverage : Resampling::kNearest;
}

// Paints a 100 x 100 image of blue, green, red rows from the top at the
// control's top left, pixel for pixel.
void PaintImage(HDC dc, const std::vector<std::uint8_t>& bgr) {
  if (bgr.size() != std::size_t{kSide} * kSide * 3) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // 300 bytes a row: already a multiple of 4, as a DIB's rows must be.
  SetDIBitsToDevice(dc, 0, 0, kSide, kSide, 0, 0, 0, kSide, bgr.data(), &info, DIB_RGB_COLORS);
}

// 宋体 with a character height of 12 pixels at 96 dots per inch.
HFONT MakeCaptionFont(const Window& w) {
  return CreateFontW(-w.Scale(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"SimSun");
}

// The system's default GUI font at the window's dots per inch. The stock
// font is made for the system's dots per inch, so its height is scaled from
// there to the window's.
HFONT MakeGuiFont(const Window& w) {
  LOGFONTW font{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != sizeof font)
    return nullptr;
  const UINT system_dpi = GetDpiForSystem();
  if (system_dpi != 0 && font.lfHeight != 0) {
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(w.dpi), static_cast<int>(system_dpi));
  }
  return CreateFontIndirectW(&font);
}

void MakeFonts(Window& w) {
  if (w.caption_font != nullptr) DeleteObject(w.caption_font);
  if (w.text_font != nullptr) DeleteObject(w.text_font);
  w.caption_font = MakeCaptionFont(w);
  w.text_font = MakeGuiFont(w);
}

// --- the dialogs and boxes ------------------------------------------------

void ShowNotice(std::string_view text) {
  // No owner and task-modal: every window of the tool waits for it.
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kNoticeCaption).c_str(),
              MB_OK | MB_TASKMODAL);
}

void ShowError(Window& w, const std::string& text) {
  MessageBoxW(w.hwnd, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kErrorCaption).c_str(),
              MB_OK | MB_ICONWARNING);
}

std::wstring PicturesFolder() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &folder))) path = folder;
  CoTaskMemFree(folder);
  return path;
}

// The filter list as the common dialog wants it: description and pattern,
// each ended by a zero, the list ended by another. An entry without a
// pattern (the open dialogs' "*.gif") lists what its description names.
std::wstring FilterList(const CommonDlg& dialog) {
  std::wstring list;
  for (const FilterEntry& entry : ParseFilter(dialog.filter)) {
    list += WideFromUtf8(entry.description);
    list += L'\0';
    list += WideFromUtf8(entry.pattern.empty() ? entry.description : entry.pattern);
    list += L'\0';
  }
  return list;
}

// Runs the chooser that `dialog` describes; true with its file_name set to
// the chosen full path on OK.
bool RunFileDialog(Window& w, CommonDlg& dialog) {
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring proposed = WideFromUtf8(ProposedFileName(dialog));
  std::copy(proposed.begin(), proposed.end(), name.begin());
  const std::wstring filter = FilterList(dialog);
  const std::wstring title = WideFromUtf8(dialog.title);
  const std::wstring initial = !dialog.initial_dir.empty() ? WideFromUtf8(dialog.initial_dir)
                               : dialog.file_name.empty()  ? PicturesFolder()
                                                           : std::wstring();
  std::string ext = dialog.default_ext;
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  const std::wstring default_ext = WideFromUtf8(ext);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = w.hwnd;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(
      FirstFilterEntry(dialog.filter_index, static_cast<int>(ParseFilter(dialog.filter).size())) +
      1);
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = default_ext.empty() ? nullptr : default_ext.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  if (dialog.path_must_exist) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (dialog.no_change_dir) ofn.Flags |= OFN_NOCHANGEDIR;
  const bool open = dialog.kind == DialogKind::kOpen;
  // FileMustExist speaks of open dialogs only: a save dialog takes new
  // names whatever it says (Windows's own flag would refuse them there).
  if (open && dialog.file_must_exist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (open && dialog.create_prompt && !dialog.file_must_exist) ofn.Flags |= OFN_CREATEPROMPT;
  if (!open && dialog.overwrite_prompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
  const BOOL ok = open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  if (!ok) return false;
  dialog.file_name = ConfirmedPath(dialog, Utf8FromWide(name.data()));
  return true;
}

void WriteSnapshotFile(Window& w, const std::string& path, ByteView snapshot) {
  if (snapshot.empty()) {
    ShowError(w, texts::FailedCaptureText(path));
    return;
  }
  WriteFailure failure;
  if (!WriteWholeFile(PathFromUtf8(path), snapshot, &failure))
    ShowError(w, texts::FailedSaveText(path, failure));
}

// --- the handlers -----------------------------------------------------------

void LoadCanvasPicture(Window& w, const std::string& path) {
  w.canvas->SetPic(ReadWholeFile(PathFromUtf8(path)));
}

// A picture that takes a moment at most is shown at once; a larger one is
// decoded off the window's thread while the box shows its background, and
// shown when kPictureLoadedMessage comes.
void LoadBoxPicture(Window& w, const std::string& path) {
  Bytes bytes = ReadWholeFile(PathFromUtf8(path));
  if (QuickToDecode(bytes)) {
    w.box_loader->Cancel();
    w.box->SetPicture(std::move(bytes));
    return;
  }
  w.box->SetPicture(BoxPicture());  // the old picture goes before the new one is decoded
  w.box_loader->Start(std::move(bytes));
}

// The box's picture once a large one has been decoded.
void TakeLoadedBoxPicture(Window& w) {
  if (std::optional<BoxPicture> picture = w.box_loader->Take())
    w.box->SetPicture(std::move(*picture));
}

void ChangeCanvasPicture(Window& w) {
  ShowNotice(texts::kNotice);
  if (!RunFileDialog(w, w.Dialog(1))) return;
  LoadCanvasPicture(w, w.Dialog(1).file_name);
}

void SaveCanvasPicture(Window& w) {
  if (!RunFileDialog(w, w.Dialog(2))) return;
  WriteSnapshotFile(w, w.Dialog(2).file_name, SnapshotBadgeCanvas(*w.canvas));
}

void ChangeBoxPicture(Window& w) {
  if (!RunFileDialog(w, w.Dialog(4))) return;
  LoadBoxPicture(w, w.Dialog(4).file_name);
}

void SaveBoxPicture(Window& w) {
  if (!RunFileDialog(w, w.Dialog(3))) return;
  // The snapshot records the picture last chosen, also one still being decoded.
  if (std::optional<BoxPicture> picture = w.box_loader->Wait())
    w.box->SetPicture(std::move(*picture));
  WriteSnapshotFile(w, w.Dialog(3).file_name,
                    SnapshotBoxImage(w.box->Image(), w.box->resampling()));
}

void Badge(Window& w, ByteView overlay) { ApplyBadge(*w.canvas, overlay); }

std::string DroppedFile(HDROP drop) {
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring name(length + 1, L'\0');
  DragQueryFileW(drop, 0, name.data(), length + 1);
  DragFinish(drop);
  name.resize(length);
  return Utf8FromWide(name);
}

// --- the windows ------------------------------------------------------------

Window* WindowOf(HWND hwnd) {
  return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = WindowOf(GetParent(hwnd));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (w != nullptr && w->canvas) PaintImage(dc, w->canvas->ComposeCanvas(w->canvas->Bounds()));
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted from the canvas
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_DROPFILES:
      if (w != nullptr) LoadCanvasPicture(*w, DroppedFile(reinterpret_cast<HDROP>(wparam)));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = WindowOf(GetParent(hwnd));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (w != nullptr && w->box) PaintImage(dc, w->box->Image());
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case kFrameMessage:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_DROPFILES:
      if (w != nullptr) LoadBoxPicture(*w, DroppedFile(reinterpret_cast<HDROP>(wparam)));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// Places every control for the window's dots per inch: places and sizes
// scale, the canvas and the box stay 100 x 100 device pixels, since the
// core decides every one of their pixels.
void LayOut(Window& w) {
  MoveWindow(w.canvas_hwnd, w.Scale(7), w.Scale(9), kSide, kSide, TRUE);
  MoveWindow(w.box_hwnd, w.Scale(288), w.Scale(8), kSide, kSide, TRUE);
  for (const ButtonLayout& layout : kButtons) {
    HWND button = w.buttons[static_cast<std::size_t>(layout.id)];
    MoveWindow(button, w.Scale(layout.place.left), w.Scale(layout.place.top),
               w.Scale(layout.place.right), w.Scale(layout.place.bottom), TRUE);
    SendMessageW(button, WM_SETFONT,
                 reinterpret_cast<WPARAM>(layout.caption_font ? w.caption_font : w.text_font),
                 TRUE);
  }
  MoveWindow(w.hint_hwnd, w.Scale(8), w.Scale(168), w.Scale(424), w.Scale(16), TRUE);
  SendMessageW(w.hint_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(w.text_font), TRUE);
}

void CreateControls(Window& w, HINSTANCE instance) {
  w.canvas_hwnd = CreateWindowExW(0, kCanvasClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                  kSide, kSide, w.hwnd, nullptr, instance, nullptr);
  for (const ButtonLayout& layout : kButtons) {
    w.buttons[static_cast<std::size_t>(layout.id)] = CreateWindowExW(
        0, L"BUTTON", WideFromUtf8(layout.text).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 1, 1, w.hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId + layout.id)), instance, nullptr);
  }
  w.box_hwnd = CreateWindowExW(0, kBoxClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, kSide, kSide, w.hwnd,
                               nullptr, instance, nullptr);
  // 透明标签1: a press on it does nothing (no SS_NOTIFY).
  w.hint_hwnd = CreateWindowExW(0, L"STATIC", WideFromUtf8(texts::kHint).c_str(),
                                WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 1, 1, w.hwnd, nullptr,
                                instance, nullptr);
  DragAcceptFiles(w.canvas_hwnd, TRUE);
  DragAcceptFiles(w.box_hwnd, TRUE);
  LayOut(w);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = WindowOf(hwnd);
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // Esc (through the dialog keys) closes the window like its close box.
      if (id == IDCANCEL) {
        DestroyWindow(hwnd);
        return 0;
      }
      if (w != nullptr && HIWORD(wparam) == BN_CLICKED) {
        for (const ButtonLayout& layout : kButtons) {
          if (kButtonId + layout.id == id) layout.handler(*w);
        }
      }
      return 0;
    }
    case WM_ACTIVATE:
      // As in a dialog, the control that had the focus when the window was
      // left has it again when the window comes back; the canvas at first.
      if (w != nullptr) {
        if (LOWORD(wparam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus != nullptr && IsChild(hwnd, focus)) w->focus = focus;
        } else if (HIWORD(wparam) == 0) {
          SetFocus(w->focus != nullptr ? w->focus : w->canvas_hwnd);
        }
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (w != nullptr && reinterpret_cast<HWND>(lparam) == w->hint_hwnd) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_DPICHANGED:
      if (w != nullptr) {
        w->dpi = HIWORD(wparam);
        MakeFonts(*w);
        LayOut(*w);
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SYSCOLORCHANGE:
      // The canvas and the box draw the button face themselves.
      if (w != nullptr) {
        w->canvas->SetButtonFace(ButtonFace());
        InvalidateRect(w->canvas_hwnd, nullptr, FALSE);
        w->box->SetBackground(ButtonFace());
      }
      break;
    case kPictureLoadedMessage:
      if (w != nullptr) TakeLoadedBoxPicture(*w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// How the window is first shown for the command it was started with: in
// its normal state, also when asked to start hidden or maximised, since it
// has no maximise button; minimised when asked to.
int StartShowCommand(int requested) {
  switch (requested) {
    case SW_HIDE:
    case SW_SHOWMAXIMIZED:  // also SW_MAXIMIZE
      return SW_SHOWNORMAL;
    default:
      return requested;
  }
}

// Start-up step 1: the executable's folder becomes the working folder.
void EnterProgramFolder() {
  std::vector<wchar_t> path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  const std::filesystem::path folder = std::filesystem::path(path.data()).parent_path();
  SetCurrentDirectoryW(folder.c_str());
}

int Run(HINSTANCE instance, int show) {
  EnterProgramFolder();
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = icon;
  window_class.hIconSm = icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  WNDCLASSEXW canvas_class = window_class;
  canvas_class.lpfnWndProc = CanvasProc;
  canvas_class.hIcon = canvas_class.hIconSm = nullptr;
  canvas_class.hbrBackground = nullptr;
  canvas_class.lpszClassName = kCanvasClass;
  WNDCLASSEXW box_class = canvas_class;
  box_class.lpfnWndProc = BoxProc;
  box_class.lpszClassName = kBoxClass;
  if (!RegisterClassExW(&window_class) || !RegisterClassExW(&canvas_class) ||
      !RegisterClassExW(&box_class)) {
    MessageBoxW(nullptr, L"无法创建主窗口。", L"Tavrin", MB_OK | MB_ICONERROR);
    return 1;
  }

  Window w;
  // A fixed frame with a caption, the system menu and a minimise button.
  constexpr DWORD kStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  w.hwnd = CreateWindowExW(0, kWindowClass, L"Tavrin", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           kOuterWidth, kOuterHeight, nullptr, nullptr, instance, nullptr);
  if (w.hwnd == nullptr) {
    MessageBoxW(nullptr, L"无法创建主窗口。", L"Tavrin", MB_OK | MB_ICONERROR);
    return 1;
  }
  SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
  w.dpi = GetDpiForWindow(w.hwnd);
  if (w.dpi == 0) w.dpi = USER_DEFAULT_SCREEN_DPI;
  MakeFonts(w);

  // The models before the controls that paint them. The canvas starts with
  // the stored settings and the window-created handler, as every shell
  // starts it.
  w.canvas = NewBadgeCanvas(ButtonFace(), DisplayResampling());
  CreateControls(w, instance);
  w.canvas->SetRepaintHandler([&w](Rect r) {
    const RECT area{r.left, r.top, r.left + r.width, r.top + r.height};
    InvalidateRect(w.canvas_hwnd, &area, FALSE);
  });
  w.box = std::make_unique<BoxPlayer>(w.box_hwnd, ButtonFace(), DisplayResampling());
  w.box_loader = std::make_unique<BoxLoader>(w.hwnd);
  w.box->SetPicture(Bytes(SampleBox().begin(), SampleBox().end()));

  // Centred on the screen by its outer size, by integer division.
  const int width = w.Scale(kOuterWidth);
  const int height = w.Scale(kOuterHeight);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(w.hwnd, nullptr, (screen_width - width) / 2, (screen_height - height) / 2, width,
               height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(w.hwnd, StartShowCommand(show));
  // Windows may take the first show command from how the program was started
  // instead: a window without a maximise button is never shown maximised.
  if (IsZoomed(w.hwnd)) ShowWindow(w.hwnd, SW_RESTORE);
  UpdateWindow(w.hwnd);
  SetFocus(w.canvas_hwnd);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Shift+Tab and Esc as in a dialog.
    if (IsWindow(w.hwnd) && IsDialogMessageW(w.hwnd, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  w.box_loader.reset();  // decodes still running end, their pictures go
  w.box.reset();         // the player's worker ends before the window's state goes
  if (w.caption_font != nullptr) DeleteObject(w.caption_font);
  if (w.text_font != nullptr) DeleteObject(w.text_font);
  return 0;
}

}  // namespace
}  // namespace tavrin::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return tavrin::win32::Run(instance, show);
}
