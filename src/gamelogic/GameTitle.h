#pragma once

#include <string>

namespace game {

// The painted title and the taskbar caption of the game window (UTF-8).
class GameTitle {
public:
    GameTitle(std::string title, std::string version);

    // The taskbar caption: the title, " V" and the version. Never changed by a suffix.
    std::string WindowText() const { return m_title + " V" + m_version; }
    // The painted title: the title alone, or the title, "-" and the last suffix.
    const std::string& Text() const { return m_text; }

    void SetTitleSuffix(const std::string& suffix) { m_text = m_title + "-" + suffix; }

private:
    std::string m_title;
    std::string m_version;
    std::string m_text;
};

}  // namespace game
