#include "gui/canvas_pane.h"

#include "files/snapshot.h"
#include "files/whole_file.h"

namespace tavrin {

void ChangeCanvasPicture(CanvasWidget& canvas, CommonDlg& dialog, DialogHost& host) {
  host.ShowNotice(kNoticeText);
  if (!host.RunFileDialog(dialog)) return;
  LoadCanvasPicture(canvas, dialog.file_name);
}

void LoadCanvasPicture(CanvasWidget& canvas, const std::string& path) {
  canvas.Canvas().SetPic(ReadWholeFile(PathFromUtf8(path)));
}

void SaveCanvasPicture(CanvasWidget& canvas, CommonDlg& dialog, DialogHost& host) {
  if (!host.RunFileDialog(dialog)) return;
  const CartoonBox& model = canvas.Canvas();
  const Bytes snapshot = SnapshotControl(model.Width(), model.Height(), canvas.CanvasImage(),
                                         CanvasWidget::kSide, CanvasWidget::kSide,
                                         model.GetResampling());
  WriteSnapshotFile(host, dialog.file_name, snapshot);
}

}  // namespace tavrin
