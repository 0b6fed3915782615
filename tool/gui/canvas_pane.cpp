#include "tool/gui/canvas_pane.h"

#include "tool/files/snapshot.h"
#include "tool/files/whole_file.h"

namespace tavrin {

void ChangeCanvasPicture(CanvasWidget& canvas, CommonDlg& dialog, DialogHost& host) {
  host.ShowNotice(kNoticeText);
  if (!host.RunFileDialog(dialog)) return;
  LoadCanvasPicture(canvas, dialog.file_name);
}

void LoadCanvasPicture(CanvasWidget& canvas, const std::string& path) {
  canvas.canvas().SetPic(ReadWholeFile(PathFromUtf8(path)));
}

void SaveCanvasPicture(CanvasWidget& canvas, CommonDlg& dialog, DialogHost& host) {
  if (!host.RunFileDialog(dialog)) return;
  const CartoonBox& model = canvas.canvas();
  const Bytes snapshot = SnapshotControl({canvas.CanvasImage(), model.width(), model.height()},
                                         CanvasWidget::kSide, CanvasWidget::kSide,
                                         model.resampling());
  WriteSnapshotFile(host, dialog.file_name, snapshot);
}

}  // namespace tavrin
