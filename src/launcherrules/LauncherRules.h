#pragma once

#include <QRect>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/LauncherSettings.h"

namespace launcher {

// Link types of the launcher's link list.
constexpr int LinkTypeButton = 1;
constexpr int LinkTypeMinimise = 2;
constexpr int LinkTypeClose = 3;
constexpr int LinkTypeBrowser = 4;

// Control ids: buttons take 200 + their type (so two buttons of a type share an id), browser
// panes 150 + the number of panes made before them.
constexpr int ButtonIdBase = 200;
constexpr int MinimiseCommandId = 202;
constexpr int CloseCommandId = 203;
constexpr int FirstBrowserId = 150;

enum class LinkControlKind { Button, Browser };

// One control the launcher makes for a link.
struct LinkControl {
    LinkControlKind kind = LinkControlKind::Button;
    std::size_t linkIndex = 0;  // position in the link list, from 0
    int controlId = 0;
    QRect rect;  // buttons: their size comes from the normal image; width and height stay 0
    std::string normalImage;
    std::string downImage;
};

// The controls of the link list, in list order; links of other types make none.
std::vector<LinkControl> PlanLinkControls(const std::vector<settings::LinkItem>& links);

// The page every browser pane shows before its own.
constexpr const char* EmptyPageAddress = "about:blank";

// The game's start address carried by a navigation (both UTF-8, the address decoded as the page
// gave it; the marker is looked for byte for byte): empty when the address does not hold the
// marker, when the marker is empty and for the empty page; the rest of the address when it
// starts with the marker; else the whole address.
std::optional<std::string> StartUrlFromNavigation(const std::string& address,
                                                  const std::string& marker);

// The launcher's window title: title " V" version.
std::string LauncherTitle(const settings::LauncherSettings& settings);

// Caption of the close question: the display name, else the executable's name without folder and
// extension.
std::string CloseCaption(const std::string& displayName, const std::string& executablePath);

// Key numbers of the original client's keyboard rules.
constexpr int VkReturn = 0x0D;
constexpr int VkEscape = 0x1B;
constexpr int VkF1 = 0x70;
constexpr int VkF5 = 0x74;
constexpr int VkF12 = 0x7B;

enum class KeyAction {
    Default,       // the window's normal key handling
    NoDialogKeys,  // reaches its target, but never presses a default button nor closes the dialog
    Refresh,       // reload the pages; consumed
    Swallow,       // consumed
};

KeyAction StandardDialogKeyAction(int virtualKey);
KeyAction TranslucentDialogKeyAction(int virtualKey, bool ctrlOrShiftDown);

}  // namespace launcher
