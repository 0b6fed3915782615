#pragma once
// The icon that both launcher windows carry.

#include <QIcon>

namespace tavrin {

// The tool's window icon when the tool's assets are part of the build,
// else a 200 x 200 icon drawn here.
QIcon LauncherIcon();

}  // namespace tavrin
