/*
 * Checks the launcher's pure rules: how a navigated address yields a game start URL, how link
 * items become browser and button controls, which keys each dialog window handles, and how the
 * title and close caption are formed. Each test walks a table of inputs through one rule function
 * and compares the result. The input is streamed into the failure message, so a failing row can be
 * told apart from the others. Link builds the settings items that the control planner reads.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "launcherrules/LauncherRules.h"

using namespace launcher;

namespace {

// Sets only the fields the planner reads. Position and size left out stay zero, so Link(1, 5, 6)
// is a type-1 link at (5, 6) with no size.
settings::LinkItem Link(int type, int x = 0, int y = 0, int width = 0, int height = 0) {
    settings::LinkItem link;
    link.type = type;
    link.x = x;
    link.y = y;
    link.width = width;
    link.height = height;
    return link;
}

TEST(LauncherRules, MarkerAtTheStartIsCutOffElsewhereTheWholeAddressCounts) {
    const std::string marker = "http://site/startgame?url=";
    // std::nullopt means the address is not a hand-over. The fourth row shows that an address
    // equal to the bare marker hands over an empty URL, which is not the same as no URL.
    const struct {
        std::string address;
        std::optional<std::string> startUrl;
    } cases[] = {
        {marker + "http://game/serverinfo.xml", "http://game/serverinfo.xml"},
        {"http://other/?go=" + marker + "x", "http://other/?go=" + marker + "x"},
        {"http://site/news.html", std::nullopt},
        {marker, ""},
        // Byte for byte: another letter case is not the marker.
        {"HTTP://SITE/STARTGAME?URL=x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartUrlFromNavigation(c.address, marker), c.startUrl) << c.address;
    }
}

// Matching is done on the UTF-8 bytes as written. A percent-encoded spelling of the same marker
// does not match. An encoded "&" (%26) also breaks the marker, because the text then differs.
TEST(LauncherRules, MarkersWithChineseAndReservedCharactersMatchTheDecodedAddress) {
    const std::string marker = "http://site/进入游戏?区=一&url=";
    const struct {
        std::string address;
        std::optional<std::string> startUrl;
    } cases[] = {
        {marker + "http://game/服务器.xml?a=1&b=2", "http://game/服务器.xml?a=1&b=2"},
        {"http://other/?go=" + marker, "http://other/?go=" + marker},
        // The encoded form is another text.
        {"http://site/%E8%BF%9B%E5%85%A5%E6%B8%B8%E6%88%8F?%E5%8C%BA=%E4%B8%80&url=x",
         std::nullopt},
        {"http://site/进入游戏?区=一%26url=x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartUrlFromNavigation(c.address, marker), c.startUrl) << c.address;
    }
}

// An empty marker matches nothing, even an empty address. "about:blank" never hands over, even
// when the marker is its prefix "about:" or a part of it such as "blank".
TEST(LauncherRules, AnEmptyMarkerAndTheEmptyPageNeverHandOver) {
    for (const char* address : {"about:blank", "http://site/startgame?url=x", ""}) {
        EXPECT_EQ(StartUrlFromNavigation(address, ""), std::nullopt) << address;
    }
    EXPECT_EQ(StartUrlFromNavigation("about:blank", "about:"), std::nullopt);
    EXPECT_EQ(StartUrlFromNavigation("about:blank", "blank"), std::nullopt);
}

TEST(LauncherRules, LinksBecomeControlsWithTheirIdsAndImages) {
    // Eight links give six controls. Types 0 and 5 make no control. Type 4 becomes a browser, and
    // types 1 to 3 become buttons. Controls keep the order of the links.
    const std::vector<settings::LinkItem> links = {
        Link(4, 10, 20, 300, 200),
        Link(1, 5, 6),
        Link(1, 7, 8),
        Link(0),
        Link(2, 1, 2),
        Link(3, 3, 4),
        Link(5),
        Link(4, 40, 50, 60, 70),
    };
    const std::vector<LinkControl> controls = PlanLinkControls(links);
    ASSERT_EQ(controls.size(), 6u);

    EXPECT_EQ(controls[0].kind, LinkControlKind::Browser);
    EXPECT_EQ(controls[0].controlId, 150);
    EXPECT_EQ(controls[0].rect, QRect(10, 20, 300, 200));
    // A browser control has no pictures; only buttons name normal and pressed images.
    EXPECT_TRUE(controls[0].normalImage.empty());
    EXPECT_TRUE(controls[0].downImage.empty());

    // A button's images are numbered by link index plus one: link 1 gives config/2_n.png and
    // config/2_d.png. Both type-1 links share id 201, type 2 gets 202 and type 3 gets 203, so the
    // id follows the type rather than the position.
    const struct {
        std::size_t link;
        int id;
        const char* normal;
        const char* down;
        QPoint at;
    } buttons[] = {
        {1, 201, "config/2_n.png", "config/2_d.png", {5, 6}},
        {2, 201, "config/3_n.png", "config/3_d.png", {7, 8}},
        {4, 202, "config/5_n.png", "config/5_d.png", {1, 2}},
        {5, 203, "config/6_n.png", "config/6_d.png", {3, 4}},
    };
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        // Buttons sit at controls 1 to 4, after the first browser, so control i + 1 belongs to row
        // i.
        const LinkControl& control = controls[i + 1];
        EXPECT_EQ(control.kind, LinkControlKind::Button);
        EXPECT_EQ(control.linkIndex, buttons[i].link);
        EXPECT_EQ(control.controlId, buttons[i].id);
        EXPECT_EQ(control.normalImage, buttons[i].normal);
        EXPECT_EQ(control.downImage, buttons[i].down);
        EXPECT_EQ(control.rect.topLeft(), buttons[i].at);
    }

    // The second browser takes 151, one past the first. Browser ids count up on their own,
    // separate from buttons, and linkIndex still points at its place (7) in the full link list.
    EXPECT_EQ(controls[5].kind, LinkControlKind::Browser);
    EXPECT_EQ(controls[5].controlId, 151);
    EXPECT_EQ(controls[5].linkIndex, 7u);
}

// The standard window hands Return and Escape to the page and refreshes on F5. The translucent
// window swallows F1 to F12 (VkF12 + 1 is past that range) and any key held with Ctrl or Shift.
// Escape with a modifier still gives NoDialogKeys, so that rule is checked before the modifier
// rule.
TEST(LauncherRules, KeysOfBothWindows) {
    const struct {
        int key;
        bool ctrlOrShift;
        KeyAction standard;
        KeyAction translucent;
    } cases[] = {
        {VkReturn, false, KeyAction::NoDialogKeys, KeyAction::NoDialogKeys},
        {VkEscape, false, KeyAction::NoDialogKeys, KeyAction::NoDialogKeys},
        {VkEscape, true, KeyAction::NoDialogKeys, KeyAction::NoDialogKeys},
        {VkF5, false, KeyAction::Refresh, KeyAction::Swallow},
        {VkF1, false, KeyAction::Default, KeyAction::Swallow},
        {VkF12, false, KeyAction::Default, KeyAction::Swallow},
        {VkF12 + 1, false, KeyAction::Default, KeyAction::Default},
        {'A', false, KeyAction::Default, KeyAction::Default},
        {'A', true, KeyAction::Default, KeyAction::Swallow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardDialogKeyAction(c.key), c.standard) << c.key;
        EXPECT_EQ(TranslucentDialogKeyAction(c.key, c.ctrlOrShift), c.translucent)
            << c.key << " " << c.ctrlOrShift;
    }
}

// The title is "<title> V<version>". With no title, the caption falls back to the program's file
// name without its folder or extension. In "/opt/game.d/Demo.bin" the dot in the folder is
// ignored, which gives "Demo".
TEST(LauncherRules, TitleAndCloseCaption) {
    settings::LauncherSettings settings;
    settings.title = "演示在线";
    settings.version = "1.0";
    EXPECT_EQ(LauncherTitle(settings), "演示在线 V1.0");
    EXPECT_EQ(CloseCaption("演示在线", "/opt/game/Launcher"), "演示在线");
    EXPECT_EQ(CloseCaption("", "/opt/game/Launcher"), "Launcher");
    EXPECT_EQ(CloseCaption("", "/opt/game.d/Demo.bin"), "Demo");
}

}  // namespace
