/*
 * Connects the resize pane's buttons to the picture box. A cancelled dialog returns early, and a
 * confirmed one leaves its path in file_name.
 */
#include "tool/gui/resize_pane.h"

#include "tool/canvas/badge_canvas.h"
#include "tool/files/whole_file.h"

namespace tavrin {

void ChangeBoxPicture(PicBox& box, CommonDlg& dialog, DialogHost& host) {
  if (!host.RunFileDialog(dialog)) return;
  LoadBoxPicture(box, dialog.file_name);
}

void LoadBoxPicture(PicBox& box, const std::string& path) {
  box.SetPicture(ReadWholeFile(PathFromUtf8(path)));
}

void SaveBoxPicture(PicBox& box, CommonDlg& dialog, DialogHost& host) {
  if (!host.RunFileDialog(dialog)) return;
  // The snapshot is taken from the image shown at this moment, with the screen's resampling.
  WriteSnapshotFile(host, dialog.file_name, SnapshotBoxImage(box.box_image(), box.BoxResampling()));
}

}  // namespace tavrin
