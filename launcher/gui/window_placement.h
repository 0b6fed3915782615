#pragma once
// Placement shared by the launcher's two windows.

#include <QRect>
#include <QSize>
#include <QWidget>

namespace tavrin {

// Top-left of a window of outer size `outer` centred on `screen`, each side
// by integer division: (1024 - 480) / 2 = 272.
QPoint CentredOnScreen(const QRect& screen, const QSize& outer);

// Moves a top-level window so that its outer size, frame included, lies in
// the middle of its whole screen. The window system tells the frame only
// once the window is shown, so the window is centred again each time its
// frame changes, until it has been centred with a frame.
void CentreOnScreen(QWidget& window);

}  // namespace tavrin
