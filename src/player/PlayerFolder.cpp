/*
 * Finds the player's folder by testing each candidate folder in order for the player script, and
 * builds the error text that lists every candidate when none of them holds it.
 */
#include "player/PlayerFolder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ExecutablePath.h"

namespace game {

namespace {

constexpr char PlayerScript[] = "ruffle.js";

bool HoldsPlayer(const QString& folder) {
    return QFileInfo::exists(folder + "/" + PlayerScript);
}

}  // namespace

QStringList PlayerFolderCandidates() {
    QStringList folders;
    // An unset or empty variable adds no candidate.
    const QString fromEnvironment = qEnvironmentVariable("LAUNCHER_RUFFLE_DIR");
    if (!fromEnvironment.isEmpty()) {
        folders << fromEnvironment;
    }
    folders << QFileInfo(QString::fromStdString(platform::ExecutablePath())).absolutePath() +
                   "/ruffle";
    // The installed folder comes from the LAUNCHER_RUFFLE_INSTALL_DIR macro, fixed when the
    // program is built.
    folders << QString(LAUNCHER_RUFFLE_INSTALL_DIR);
    return folders;
}

QString PlayerFolder() {
    for (const QString& folder : PlayerFolderCandidates()) {
        if (HoldsPlayer(folder)) {
            // Made absolute here, so a relative environment value is resolved against the working
            // directory at the time of this call.
            return QDir(folder).absolutePath();
        }
    }
    return {};
}

std::string MissingPlayerText() {
    return QString("找不到Flash播放器（%1），查找过：%2")
        .arg(PlayerScript, PlayerFolderCandidates().join("；"))
        .toStdString();
}

}  // namespace game
