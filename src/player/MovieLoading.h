#pragma once

#include <string>

#include "settings/LauncherConfig.h"

namespace game {

class CShockwaveFlash;
class FlashMemoryStream;

// Reads the whole movie from the stream, as the player's loader does, and hands it to the control.
// False without a control or when the stream does not carry a movie.
bool LoadFromStream(CShockwaveFlash* control, FlashMemoryStream& stream);

// Plays a movie entry of the configuration package in the control and shows the control. A missing
// entry shows "读取图片失败" with the title "启动失败" through showMessage (the platform's message
// box when none is given).
bool LoadPackageMovie(CShockwaveFlash* control, const std::string& entryName,
                      const settings::LauncherConfig& config,
                      const settings::ShowMessageFn& showMessage = {});

}  // namespace game
