#pragma once
// The avatar tool's only window: the badge canvas with its buttons on the
// left, the resize pane on the right, the red hint line below. Controls
// carry their names as objectName (按钮1 ... 按钮8, 动画框1, 图片框1,
// 透明标签1); the four file dialogs are stored settings, not widgets.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <array>

#include "tool/files/common_dlg.h"
#include "tool/gui/canvas_widget.h"
#include "tool/gui/dialog_host.h"
#include "tool/gui/pic_box.h"

namespace tavrin {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The window's outer size where the window system draws a frame, and its
  // client size where it draws none.
  static constexpr QSize kOuterSize{404, 215};
  // The client area that holds every control (图片框1 ends at x 388, the
  // hint line at y 184); the client never gets smaller than this.
  static constexpr QSize kControlsSize{388, 184};

  // Creates the window hidden with every control and its first pictures,
  // then runs the window-created handler (SeedCanvas). Dialogs and notices
  // go through `host`, which must outlive the window.
  explicit MainWindow(DialogHost& host, QWidget* parent = nullptr);

  // Shows the window centred on its screen.
  void ShowCentred();

  // What the buttons' handlers work on.
  DialogHost& host() { return host_; }
  CommonDlg& Dialog(int number);  // 通用对话框1 ... 通用对话框4
  CanvasWidget& canvas() { return *canvas_; }
  PicBox& box() { return *box_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void FitToFrame();

  DialogHost& host_;
  std::array<CommonDlg, 4> dialogs_;
  CanvasWidget* canvas_ = nullptr;
  PicBox* box_ = nullptr;
  static constexpr int kFrameCheckMs = 50;
  static constexpr int kFrameChecks = 60;  // three seconds
  bool shown_before_ = false;
  QTimer frame_check_;
  int frame_checks_left_ = 0;
};

// Top-left of an outer frame of `outer` centred on `screen`, each side by
// integer division: (1024 - 404) / 2 = 310, (768 - 215) / 2 = 276.
QPoint CentredPosition(const QRect& screen, const QSize& outer);

// The client size that makes the outer size 404 x 215 around a frame of
// `frame`, but never smaller than the controls need.
QSize ClientSizeForFrame(const QMargins& frame);

}  // namespace tavrin
