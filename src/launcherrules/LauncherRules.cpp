/*
 * Holds the launcher's Qt-free decisions: which control each link gets, when a navigation carries
 * the game's start address, the title and close caption, and what each key does in the two
 * launcher windows.
 */
#include "launcherrules/LauncherRules.h"

#include <cstdio>

namespace launcher {

namespace {

std::string ImageName(const char* format, std::size_t linkNumber) {
    char name[64];
    // A name longer than 63 characters is cut short.
    std::snprintf(name, sizeof name, format, static_cast<int>(linkNumber));
    return name;
}

}  // namespace

std::vector<LinkControl> PlanLinkControls(const std::vector<settings::LinkItem>& links) {
    std::vector<LinkControl> controls;
    int browsers = 0;
    for (std::size_t index = 0; index < links.size(); ++index) {
        const settings::LinkItem& link = links[index];
        LinkControl control;
        control.linkIndex = index;
        switch (link.type) {
            case LinkTypeButton:
            case LinkTypeMinimise:
            case LinkTypeClose:
                control.kind = LinkControlKind::Button;
                // Types 1, 2 and 3 give ids 201, 202 and 203.
                control.controlId = ButtonIdBase + link.type;
                control.rect = QRect(link.x, link.y, 0, 0);
                // Images are named by the link's 1-based position in the whole list, counting
                // skipped links; links of types 4, 1, 4, 3 give panes 150 and 151 and buttons
                // using config/2_n.png and config/4_n.png.
                control.normalImage = ImageName("config/%d_n.png", index + 1);
                control.downImage = ImageName("config/%d_d.png", index + 1);
                break;
            case LinkTypeBrowser:
                control.kind = LinkControlKind::Browser;
                control.controlId = FirstBrowserId + browsers++;
                control.rect = QRect(link.x, link.y, link.width, link.height);
                break;
            default:
                // An unknown type makes no control, but its position still counts for later image
                // names.
                continue;
        }
        controls.push_back(control);
    }
    return controls;
}

std::optional<std::string> StartUrlFromNavigation(const std::string& address,
                                                  const std::string& marker) {
    // An empty marker would be found in every address, the page's own empty start included.
    if (marker.empty() || address == EmptyPageAddress) {
        return std::nullopt;
    }
    const std::size_t found = address.find(marker);
    if (found == std::string::npos) {
        return std::nullopt;
    }
    if (found == 0) {
        return address.substr(marker.size());
    }
    return address;
}

std::string LauncherTitle(const settings::LauncherSettings& settings) {
    return settings.title + " V" + settings.version;
}

std::string CloseCaption(const std::string& displayName, const std::string& executablePath) {
    if (!displayName.empty()) {
        return displayName;
    }
    const std::size_t slash = executablePath.find_last_of('/');
    // Only forward slashes count as folder separators.
    std::string name =
        slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A dot at the start, as in ".launcher", is kept, so the name is not emptied.
    if (dot != std::string::npos && dot != 0) {
        name.erase(dot);
    }
    return name;
}

KeyAction StandardDialogKeyAction(int virtualKey) {
    if (virtualKey == VkReturn || virtualKey == VkEscape) {
        return KeyAction::NoDialogKeys;
    }
    if (virtualKey == VkF5) {
        return KeyAction::Refresh;
    }
    return KeyAction::Default;
}

KeyAction TranslucentDialogKeyAction(int virtualKey, bool ctrlOrShiftDown) {
    if (virtualKey == VkReturn || virtualKey == VkEscape) {
        return KeyAction::NoDialogKeys;
    }
    if (virtualKey >= VkF1 && virtualKey <= VkF12) {
        return KeyAction::Swallow;
    }
    // Any key with Ctrl or Shift held is consumed here, even keys that have no number.
    if (ctrlOrShiftDown) {
        return KeyAction::Swallow;
    }
    return KeyAction::Default;
}

}  // namespace launcher
