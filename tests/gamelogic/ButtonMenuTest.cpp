/*
 * Checks that each settings menu item becomes one button-menu entry with a command id, that one
 * entry's text gets the version and another gets the auto-boot check mark, and that ids map back
 * to commands.
 */
#include <gtest/gtest.h>

#include "gamelogic/ButtonMenu.h"

using namespace game;

namespace {

// The item ids are 1 to 5 and 9. The expected command ids are 2034 plus the item id, so 9 becomes
// 2043.
const std::vector<settings::MenuItem> Menus = {
    {"退出游戏", 1}, {"清除缓存", 2}, {"全屏", 3}, {"版本 V", 4}, {"开机启动", 5}, {"其他", 9},
};

TEST(ButtonMenu, OneEntryPerItemWithTheVersionAndTheCheckMark) {
    for (bool autoBoot : {false, true}) {
        SCOPED_TRACE(autoBoot);
        const std::vector<MenuEntry> entries = BuildButtonMenu(Menus, "1.7", autoBoot);
        ASSERT_EQ(entries.size(), Menus.size());
        // Only the item with id 5 follows autoBoot, and only the item with id 4 gets the version
        // 1.7 appended to its text.
        const struct {
            int id;
            const char* text;
            bool checked;
        } expected[] = {
            {2035, "退出游戏", false},  {2036, "清除缓存", false},    {2037, "全屏", false},
            {2038, "版本 V1.7", false}, {2039, "开机启动", autoBoot}, {2043, "其他", false},
        };
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].commandId, expected[i].id);
            EXPECT_EQ(entries[i].text, expected[i].text);
            EXPECT_EQ(entries[i].checked, expected[i].checked);
        }
    }
}

TEST(ButtonMenu, CommandsAndPosition) {
    // 2038 is a real menu entry and 2034 lies just below the range, yet both give None, as does
    // the far-off 2.
    const struct {
        int id;
        MenuCommand command;
    } cases[] = {
        {2035, MenuCommand::ClosePrompt},
        {2036, MenuCommand::ClearCache},
        {2037, MenuCommand::ToggleFullScreen},
        {2038, MenuCommand::None},
        {2039, MenuCommand::ToggleAutoRun},
        {2034, MenuCommand::None},
        {2, MenuCommand::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandOfMenuId(c.id), c.command) << c.id;
    }
    // The menu opens at the button's left edge, x 1200, and at y 25, one below the rectangle's end
    // at 4 + 20 = 24.
    EXPECT_EQ(ButtonMenuPosition(QRect(1200, 4, 24, 20)), QPoint(1200, 25));
}

}  // namespace
