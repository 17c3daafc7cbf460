/*
 * Builds the entries of the skin button menu from the settings' menu items and maps a chosen
 * command id back to an action. Each entry's id is MenuCommandIdBase plus the item's type, and
 * CommandOfMenuId undoes that sum.
 */
#include "gamelogic/ButtonMenu.h"

#include "gamelogic/GameIds.h"

namespace game {

std::vector<MenuEntry> BuildButtonMenu(const std::vector<settings::MenuItem>& menus,
                                       const std::string& version, bool autoBoot) {
    std::vector<MenuEntry> entries;
    for (const settings::MenuItem& item : menus) {
        MenuEntry entry;
        // Type 5 gives id 2039. Two items of the same type get the same id.
        entry.commandId = MenuCommandIdBase + item.type;
        // Title and version are joined with no separator in between.
        entry.text = item.type == VersionMenuItem ? item.title + version : item.title;
        entry.checked = item.type == AutoRunMenuItem && autoBoot;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QPoint ButtonMenuPosition(QRect menuButtonOnScreen) {
    // y plus height is already the first row under the button, so the extra 1 leaves one row of
    // space.
    return QPoint(menuButtonOnScreen.x(), menuButtonOnScreen.y() + menuButtonOnScreen.height() + 1);
}

MenuCommand CommandOfMenuId(int commandId) {
    // The version item, unknown types and ids from outside this base all give None.
    switch (commandId - MenuCommandIdBase) {
        case CloseMenuItem:
            return MenuCommand::ClosePrompt;
        case ClearCacheMenuItem:
            return MenuCommand::ClearCache;
        case FullScreenMenuItem:
            return MenuCommand::ToggleFullScreen;
        case AutoRunMenuItem:
            return MenuCommand::ToggleAutoRun;
        default:
            return MenuCommand::None;
    }
}

}  // namespace game
