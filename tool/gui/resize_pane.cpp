#include "tool/gui/resize_pane.h"

#include "tool/files/snapshot.h"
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
  // The box has no border and is as large as the snapshot, so the capture
  // is the box image itself, unscaled.
  const Bytes snapshot = SnapshotControl({box.box_image(), PicBox::kSide, PicBox::kSide},
                                         PicBox::kSide, PicBox::kSide, box.BoxResampling());
  WriteSnapshotFile(host, dialog.file_name, snapshot);
}

}  // namespace tavrin
