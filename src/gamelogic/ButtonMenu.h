#pragma once

#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

#include "settings/LauncherSettings.h"

namespace game {

enum MenuType {
    CloseMenuItem = 1,
    ClearCacheMenuItem = 2,
    FullScreenMenuItem = 3,
    VersionMenuItem = 4,
    AutoRunMenuItem = 5,
};

struct MenuEntry {
    int commandId = 0;
    std::string text;  // UTF-8
    bool checked = false;
};

// One entry per menus item, in list order. The version item shows its title and the version run
// together; the start-with-the-desktop item is checked while that is on.
std::vector<MenuEntry> BuildButtonMenu(const std::vector<settings::MenuItem>& menus,
                                       const std::string& version, bool autoBoot);

// Where the menu opens: under the menu button's left edge, one pixel below it.
QPoint ButtonMenuPosition(QRect menuButtonOnScreen);

enum class MenuCommand { None, ClosePrompt, ClearCache, ToggleFullScreen, ToggleAutoRun };

MenuCommand CommandOfMenuId(int commandId);

}  // namespace game
