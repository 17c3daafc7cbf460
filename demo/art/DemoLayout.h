#pragma once

#include <QRect>
#include <QSize>
#include <array>

// Where every piece of the demo pictures lies. config/cg.txt repeats these numbers; the package
// test checks that both agree with the pictures.
namespace demo::layout {

// config/main1.png: a rounded panel with a soft shadow on a transparent field.
constexpr QSize LauncherSize{900, 560};
constexpr QRect LauncherPanel{14, 10, 872, 532};
constexpr int LauncherPanelRadius = 20;
constexpr int LauncherHeaderHeight = 78;
constexpr QRect LauncherWebPage{36, 100, 620, 420};
constexpr std::array<QRect, 4> LauncherLinkButtons{
    QRect{684, 112, 180, 54},
    QRect{684, 178, 180, 54},
    QRect{684, 244, 180, 54},
    QRect{684, 310, 180, 54},
};
constexpr QRect LauncherMinimiseButton{800, 24, 32, 28};
constexpr QRect LauncherCloseButton{838, 24, 32, 28};
constexpr QRect LauncherCrystalArea{676, 376, 196, 150};

// config/update.png: opaque; pure white is the window's colour key, so the field around the
// rounded panel is white and nothing inside it is.
constexpr QSize UpdateSize{520, 124};
constexpr int UpdatePanelRadius = 12;
constexpr QPoint UpdateStatusText{58, 52};
constexpr QRect UpdateProgressBar{58, 84, 404, 16};
constexpr QRect UpdateRestartButton{478, 77, 30, 30};
constexpr int UpdateRestartButtonNumber = 8;

// The game window frame: a top strip that carries title, logo and buttons, thin sides.
constexpr int GameStripHeight = 36;
constexpr int GameBorder = 6;
constexpr QSize GameButtonSize{28, 22};
constexpr QSize GamePillSize{72, 22};
constexpr int GameButtonTop = 7;
constexpr int GameButtonStateGap = 2;
constexpr QPoint GameLogo{8, 3};
constexpr QSize GameLogoSize{150, 30};

// config/style.png: frame pieces in the first row, button state columns (normal, down, over,
// GameButtonStateGap apart) in the second, then the progress bar tile.
constexpr QSize StyleSize{344, 112};
constexpr QRect StyleTopLeft{0, 0, GameBorder, GameStripHeight};
constexpr QRect StyleTop{8, 0, 16, GameStripHeight};
constexpr QRect StyleTopRight{26, 0, GameBorder, GameStripHeight};
constexpr QRect StyleLeft{34, 0, GameBorder, 16};
constexpr QRect StyleRight{42, 0, GameBorder, 16};
constexpr QRect StyleBottomLeft{50, 0, GameBorder, GameBorder};
constexpr QRect StyleBottom{58, 0, 16, GameBorder};
constexpr QRect StyleBottomRight{76, 0, GameBorder, GameBorder};
constexpr int StyleButtonRow = 40;
constexpr int StyleCloseX = 0;
constexpr int StyleMaximiseX = 30;
constexpr int StyleMinimiseX = 60;
constexpr int StyleTrayX = 90;
constexpr int StyleRestoreX = 120;
constexpr int StyleMenuX = 150;
constexpr int StyleLinkPillX = 180;
constexpr int StyleHighlightPillX = 256;
constexpr QRect StyleProgressTile{332, 40, 8, 14};

}  // namespace demo::layout
