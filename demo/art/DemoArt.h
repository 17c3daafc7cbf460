#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace demo {

// One picture of the package, named as its file inside config/.
struct Picture {
    QString fileName;
    QImage image;
};
using Pictures = std::vector<Picture>;

// config/main1.png and the launcher's link buttons 1_n.png ... 6_d.png.
void DrawLauncherArt(Pictures& pictures);
// config/update.png and the restart button of the update window.
void DrawUpdateArt(Pictures& pictures);
// config/style.png (frame pieces, game buttons, progress tile) and config/logo.png.
void DrawGameSkinArt(Pictures& pictures);

}  // namespace demo
