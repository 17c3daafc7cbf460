#pragma once

#include <QString>

namespace game {

// The folder of the player files: $LAUNCHER_RUFFLE_DIR, else "ruffle" beside the executable, else
// the installed package's copy, else the build tree's copy. Empty when none holds the player
// script.
QString PlayerFolder();

}  // namespace game
