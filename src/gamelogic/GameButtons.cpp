/*
 * Turns the settings' gameButtons items into the plans the game window creates its skin buttons
 * from. RoleOfType decides each button's action from its type, PlanButtons cuts its three state
 * pictures and places it, and FindButton finds a plan by type.
 */
#include "gamelogic/GameButtons.h"

#include "gamelogic/GameIds.h"

namespace game {

// Types without a case here, such as 2, 3, 4 and 9, become plain pictures.
ButtonRole RoleOfType(int type) {
    switch (type) {
        case LinkButton:
            return ButtonRole::Link;
        case CloseButton:
            return ButtonRole::Close;
        case MaximizeButton:
            return ButtonRole::Maximize;
        case MinimizeButton:
            return ButtonRole::Minimize;
        case HideToTrayButton:
            return ButtonRole::HideToTray;
        case RestoreButton:
            return ButtonRole::Restore;
        case MenuButton:
            return ButtonRole::Menu;
        case ReplaceableLinkButton:
            return ButtonRole::ReplaceableLink;
        case RevealedLinkButton:
            return ButtonRole::RevealedLink;
        default:
            return ButtonRole::Picture;
    }
}

std::vector<ButtonPlan> PlanButtons(const settings::LauncherSettings& settings, QRect workArea) {
    std::vector<ButtonPlan> plans;
    const int pictureCount = static_cast<int>(settings.gamePics.size());
    for (size_t i = 0; i < settings.gameButtons.size(); ++i) {
        const settings::GameButtonItem& item = settings.gameButtons[i];
        // Picture numbers are 1-based. Items out of range are skipped, but index keeps the list
        // position, so indexes can have gaps.
        if (item.image < 1 || item.image > pictureCount) {
            continue;
        }
        const settings::GamePicItem& picture = settings.gamePics[item.image - 1];
        ButtonPlan plan;
        plan.index = static_cast<int>(i);
        plan.type = item.type;
        plan.role = RoleOfType(item.type);
        plan.controlId = ButtonControlIdBase + item.type;
        // The normal, down and over pictures are stacked downwards with interval rows between
        // them: y 20, height 30, interval 2 puts down at 52 and over at 84.
        const int step = picture.height + picture.interval;
        plan.normalImage = QRect(picture.x, picture.y, picture.width, picture.height);
        plan.downImage = plan.normalImage.translated(0, step);
        plan.overImage = plan.normalImage.translated(0, 2 * step);
        // x is counted from the work area's right edge: work-area x 0, width 1024 and item x -60
        // give 964.
        plan.createRect = QRect(workArea.x() + workArea.width() + item.x, workArea.y() + item.y,
                                picture.width, picture.height);
        plan.offsetX = item.x;
        plan.offsetY = item.y;
        plan.caption = item.title;
        // Only types 1 and 12 keep their address; a revealed link gets none here.
        if (plan.role == ButtonRole::Link || plan.role == ButtonRole::ReplaceableLink) {
            plan.url = item.url;
        }
        plan.tips = item.tips;
        plan.textColor = item.color;
        // The revealed link is the only one that starts hidden, and it blinks.
        plan.startsHidden = plan.role == ButtonRole::RevealedLink;
        plan.blinks = plan.startsHidden;
        plans.push_back(std::move(plan));
    }
    return plans;
}

// A linear scan that returns the first match, or -1 when no plan has the type.
int FindButton(const std::vector<ButtonPlan>& buttons, int type) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace game
