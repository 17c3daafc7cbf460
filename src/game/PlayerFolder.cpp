/*
 * Finds the folder that holds the player script by trying candidate folders in a fixed order.
 */
#include "game/PlayerFolder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ExecutablePath.h"

namespace game {

namespace {

bool HoldsPlayer(const QString& folder) {
    // An unset variable gives an empty string, which is rejected before the file check.
    return !folder.isEmpty() && QFileInfo::exists(folder + "/ruffle.js");
}

}  // namespace

QString PlayerFolder() {
    const QString fromEnvironment = qEnvironmentVariable("LAUNCHER_RUFFLE_DIR");
    const QString besideExecutable =
        QFileInfo(QString::fromStdString(platform::ExecutablePath())).absolutePath() + "/ruffle";
    for (const QString& folder :
         {fromEnvironment, besideExecutable, QString(LAUNCHER_RUFFLE_INSTALL_DIR),
          QString(LAUNCHER_RUFFLE_BUILD_DIR)}) {
        if (HoldsPlayer(folder)) {
            // The first match wins and is returned as an absolute path.
            return QDir(folder).absolutePath();
        }
    }
    return {};
}

}  // namespace game
