#pragma once

namespace game {

// Fixed numbers of the game window, kept from the original client so that logs, tests and the
// movie's view of the window agree with it.
constexpr int FlashControlId = 170;
constexpr int LogoControlId = 300;
constexpr int ButtonControlIdBase = 180;  // + the button's type
constexpr int MenuCommandIdBase = 2034;   // + the menu item's type
constexpr int HomeHotKeyId = 0x5520;
constexpr int TaskbarFlashTimerId = 102;
constexpr int TaskbarFlashPeriodMs = 1000;

// OK and Cancel, Cancel the default button, modal for the whole application.
constexpr unsigned ClosePromptFlags = 0x3101;

}  // namespace game
