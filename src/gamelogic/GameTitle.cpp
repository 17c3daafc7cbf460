/*
 * Starts the painted text as the bare title, with no suffix.
 */
#include "gamelogic/GameTitle.h"

namespace game {

GameTitle::GameTitle(std::string title, std::string version)
    : m_title(std::move(title)), m_version(std::move(version)), m_text(m_title) {}

}  // namespace game
