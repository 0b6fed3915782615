#pragma once
// Placement shared by the launcher's two windows.

#include <QWidget>

namespace tavrin {

// Moves a top-level window to the middle of its screen's available area:
// left = (area width - width) / 2, top likewise, by integer division. Before
// the first show the frame is not known yet, so the client size counts.
void CentreOnScreen(QWidget& window);

}  // namespace tavrin
