#pragma once
// Form1, the launcher window: two web panes, each cropped by a frame to one
// region of a page, and the start button.
//
//   Frame1      0,   8   488 x   65   viewport of the banner pane
//   WebBrowser1 -8,   0   497 x   73   inside Frame1: shows 8..482 x 0..65
//   Frame3      8,  80   521 x   97   viewport of the page pane
//   WebBrowser2 -224, -40 972 x 5301  inside Frame3: shows 224..690 x 40..137
//   Command3    288, 192   81 x   25   start button
//
// Both frames reach past the window's right edge, which cuts them off; each
// pane lays out its page in its own full size, and only the crop shows.

#include <QUrl>
#include <QWidget>
#include <memory>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/window_handlers.h"
#include "launcher/gui/launcher_host.h"

class QFrame;
class QPushButton;
class QWebEngineView;

namespace tavrin {

// The window draws and starts things; what it does on each event is the
// core's WindowHandlers.
class LauncherWindow : public QWidget, private WindowShell {
  Q_OBJECT

 public:
  static constexpr QSize kClientSize{474, 277};

  LauncherWindow(LauncherHost& host, LauncherPaths paths, QWidget* parent = nullptr);
  ~LauncherWindow() override;

  // Sends a pane to an address; the page loads in the background.
  void NavigateBanner(const QUrl& url);
  void NavigatePage(const QUrl& url);

  // Shows the window in the middle of the screen.
  void ShowCentred();

  QWebEngineView* banner_pane() const { return banner_pane_; }
  QWebEngineView* page_pane() const { return page_pane_; }

  // The pane whose load finished last (nullptr before any did). Its
  // context menu is suppressed; the other pane keeps its normal menu.
  QWebEngineView* M_Dom() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class WebPane;

  // WindowShell
  void ShowWelcome(std::string_view text) override;
  bool StartProgram(const std::filesystem::path& program) override;
  void ShowError(std::string_view text) override;
  void CloseWindow() override;
  void Quit(int status) override;

  LauncherHost& host_;
  WindowHandlers handlers_;
  QFrame* banner_frame_ = nullptr;
  QWebEngineView* banner_pane_ = nullptr;
  QFrame* page_frame_ = nullptr;
  QWebEngineView* page_pane_ = nullptr;
  QPushButton* start_ = nullptr;
  std::unique_ptr<WebPane> banner_;
  std::unique_ptr<WebPane> page_;
};

}  // namespace tavrin
