#include "gui/resize_pane.h"

#include "files/snapshot.h"
#include "files/whole_file.h"

namespace tavrin {

void ChangeBoxPicture(PicBox& box, CommonDlg& dialog, DialogHost& host) {
  if (!host.RunFileDialog(dialog)) return;
  box.SetPicture(ReadWholeFile(PathFromUtf8(dialog.file_name)));
}

void SaveBoxPicture(PicBox& box, CommonDlg& dialog, DialogHost& host) {
  if (!host.RunFileDialog(dialog)) return;
  // The box has no border and is as large as the snapshot, so the capture
  // is the box image itself, unscaled.
  const Bytes snapshot = SnapshotControl(PicBox::kSide, PicBox::kSide, box.BoxImage(),
                                         PicBox::kSide, PicBox::kSide, box.BoxResampling());
  WriteSnapshotFile(host, dialog.file_name, snapshot);
}

}  // namespace tavrin
