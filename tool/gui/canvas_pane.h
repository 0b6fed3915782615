#pragma once
// The left pane's two picture buttons: 按钮1 loads a file as the canvas's
// background picture, 按钮2 saves a snapshot of the canvas.

#include <string>

#include "files/common_dlg.h"
#include "gui/canvas_widget.h"
#include "gui/dialog_host.h"

namespace tavrin {

// The notice first, then the open dialog; a confirmed file is read whole and
// becomes the canvas's `pic`. Nothing is said about a file that cannot be
// read or decoded: the background then shows its plain colour.
void ChangeCanvasPicture(CanvasWidget& canvas, CommonDlg& dialog, DialogHost& host);

// What 按钮1 does once a file is chosen, also for a file dropped on the
// canvas: picture objects already on the canvas stay.
void LoadCanvasPicture(CanvasWidget& canvas, const std::string& path);

// The save dialog, then the 100 x 100 snapshot of the canvas as shown,
// written to the confirmed path. A failed capture or write is reported.
void SaveCanvasPicture(CanvasWidget& canvas, CommonDlg& dialog, DialogHost& host);

}  // namespace tavrin
