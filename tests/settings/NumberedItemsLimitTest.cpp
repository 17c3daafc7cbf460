/*
 * Checks that ReadLauncherSettings, fed INI text through IniReader, builds at most
 * MaxNumberedItems items per numbered list while keeping the count as written, and handles counts
 * at the limit or negative.
 */
#include <gtest/gtest.h>

#include <string>

#include "ini/IniReader.h"
#include "settings/LauncherSettings.h"

namespace {

using settings::IniReader;
using settings::LauncherSettings;
using settings::MaxNumberedItems;

// Found by fuzzing cg.txt: a count of two thousand million built that many items before the client
// showed anything.
TEST(NumberedItemsLimitTest, HugeCountsReadAtMostTheLimit) {
    IniReader ini;
    ASSERT_TRUE(
        ini.Load("[global]\nlinkCount=2147483647\nmenuCount=999999999\npicCount=300\n"
                 "gameButtonCount=2000000000\n[link1]\nurl=first\n[link256]\nurl=last\n"));
    LauncherSettings loaded;
    ASSERT_EQ(settings::ReadLauncherSettings(ini, loaded), settings::SettingsResult::Loaded);
    EXPECT_EQ(loaded.linkCount, 2147483647);
    ASSERT_EQ(loaded.links.size(), static_cast<size_t>(MaxNumberedItems));
    EXPECT_EQ(loaded.links.front().url, "first");
    EXPECT_EQ(loaded.links.back().url, "last");
    EXPECT_EQ(loaded.menus.size(), static_cast<size_t>(MaxNumberedItems));
    EXPECT_EQ(loaded.gamePics.size(), static_cast<size_t>(MaxNumberedItems));
    EXPECT_EQ(loaded.gameButtons.size(), static_cast<size_t>(MaxNumberedItems));
}

TEST(NumberedItemsLimitTest, CountsUpToTheLimitAndNegativeCounts) {
    IniReader ini;
    // linkCount=256 is exactly the limit; menuCount=-5 gives no menus rather than an error.
    ASSERT_TRUE(ini.Load("[global]\nlinkCount=256\nmenuCount=-5\npicCount=2\n[gamePic1]\nx=3\n"));
    LauncherSettings loaded;
    ASSERT_EQ(settings::ReadLauncherSettings(ini, loaded), settings::SettingsResult::Loaded);
    EXPECT_EQ(loaded.links.size(), 256u);
    EXPECT_TRUE(loaded.menus.empty());
    ASSERT_EQ(loaded.gamePics.size(), 2u);
    EXPECT_EQ(loaded.gamePics[0].x, 3);
    // The second picture has no section and keeps x at 0.
    EXPECT_EQ(loaded.gamePics[1].x, 0);
}

}  // namespace
