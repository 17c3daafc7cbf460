#pragma once

#include <QRect>
#include <string>
#include <vector>

#include "settings/LauncherSettings.h"

namespace game {

// What a skin button of the game window does, decided by its type.
enum class ButtonRole {
    Link,             // 1: opens its address itself
    Close,            // 5: the close prompt
    Maximize,         // 6: shown only while restored
    Minimize,         // 7
    HideToTray,       // 8
    Restore,          // 10: shown only while maximised
    Menu,             // 11: the button menu
    ReplaceableLink,  // 12: a link whose address the movie may replace
    RevealedLink,     // 13: hidden, blinking, shown by the movie
    Picture,          // any other type: no action
};

enum ButtonType {
    LinkButton = 1,
    CloseButton = 5,
    MaximizeButton = 6,
    MinimizeButton = 7,
    HideToTrayButton = 8,
    RestoreButton = 10,
    MenuButton = 11,
    ReplaceableLinkButton = 12,
    RevealedLinkButton = 13,
};

ButtonRole RoleOfType(int type);

// One skin button as the window creates it.
struct ButtonPlan {
    int index = 0;  // position in the gameButtons list
    int type = 0;
    ButtonRole role = ButtonRole::Picture;
    int controlId = 0;
    QRect normalImage;  // the three state pictures, cut from the style picture
    QRect downImage;
    QRect overImage;
    QRect createRect;  // where it is created, before the first arrangement
    int offsetX = 0;   // position relative to the window's right edge and top
    int offsetY = 0;
    std::string caption;
    std::string url;  // only for the link types 1 and 12
    std::string tips;
    int textColor = 0;  // 0x00BBGGRR
    bool startsHidden = false;
    bool blinks = false;
};

// The buttons of every gameButtons item whose picture number names a gamePics item, in list order.
std::vector<ButtonPlan> PlanButtons(const settings::LauncherSettings& settings, QRect workArea);

// Index into the plans of the first button of a type, or -1.
int FindButton(const std::vector<ButtonPlan>& buttons, int type);

}  // namespace game
