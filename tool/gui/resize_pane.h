#pragma once
// The resize pane's two picture buttons: 按钮8 loads a file into the picture
// box 图片框1, 按钮7 saves a 100 x 100 snapshot of what the box shows.

#include <string>

#include "files/common_dlg.h"
#include "gui/dialog_host.h"
#include "gui/pic_box.h"

namespace tavrin {

// The open dialog; a confirmed file is read whole and becomes the box's
// picture. Nothing is said about a file that cannot be read or decoded: the
// box then shows its plain background colour. A cancelled dialog changes
// nothing.
void ChangeBoxPicture(PicBox& box, CommonDlg& dialog, DialogHost& host);

// What 按钮8 does once a file is chosen, also for a file dropped on the box.
void LoadBoxPicture(PicBox& box, const std::string& path);

// The save dialog, then the snapshot of the box image at this moment (an
// animated GIF's image on screen) written to the confirmed path. A failed
// capture writes nothing; a failed capture or write is reported.
void SaveBoxPicture(PicBox& box, CommonDlg& dialog, DialogHost& host);

}  // namespace tavrin
