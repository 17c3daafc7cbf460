#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace game {

// Where the player files are looked for, in order: $LAUNCHER_RUFFLE_DIR when set, "ruffle" beside
// the executable, the installed package's copy.
QStringList PlayerFolderCandidates();

// The first of the candidates that holds the player script; empty when none does.
QString PlayerFolder();

// The message for a client without its player; it names every place looked in.
std::string MissingPlayerText();

}  // namespace game
