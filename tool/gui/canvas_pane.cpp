/*
 * Runs the left pane's load and save buttons. Each waits on the host's file dialog and returns at
 * once on cancel, then reads the chosen file into the canvas or hands a snapshot to
 * WriteSnapshotFile.
 */
#include "tool/gui/canvas_pane.h"

#include "tool/canvas/badge_canvas.h"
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
  const Bytes snapshot = SnapshotBadgeCanvas(canvas.canvas());
  WriteSnapshotFile(host, dialog.file_name, snapshot);
}

}  // namespace tavrin
