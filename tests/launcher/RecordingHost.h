#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ini/IniReader.h"
#include "launcher/ILauncherHost.h"

namespace launcher_test {

// The application side of the launcher, recording what the launcher asks of it. Pictures come
// from a folder that stands for the package's "config/" entries.
class RecordingHost : public launcher::ILauncherHost {
public:
    RecordingHost(settings::LauncherSettings settings, std::string configFolder)
        : settings(std::move(settings)), m_configFolder(std::move(configFolder)) {}

    const settings::LauncherSettings& Settings() const override { return settings; }

    bool LoadPackageImage(const std::string& entryName, QImage& image) const override {
        const std::string prefix = "config/";
        if (entryName.rfind(prefix, 0) == 0 &&
            image.load(
                QString::fromStdString(m_configFolder + "/" + entryName.substr(prefix.size())))) {
            return true;
        }
        missingImages.push_back(entryName);
        return false;
    }

    bool StartHidden() const override { return startHidden; }
    void SetStartHidden(bool hidden) override { startHidden = hidden; }
    void SetStartUrl(const std::string& url) override { startUrls.push_back(url); }
    int StartGame() override {
        ++gameStarts;
        if (onStartGame) {
            onStartGame();
        }
        return 0;
    }

    settings::LauncherSettings settings;
    bool startHidden = false;
    std::vector<std::string> startUrls;
    int gameStarts = 0;
    std::function<void()> onStartGame;
    mutable std::vector<std::string> missingImages;

private:
    std::string m_configFolder;
};

// The settings of a cg.txt file; empty settings when it cannot be read.
settings::LauncherSettings SettingsFromFile(const std::string& path);

}  // namespace launcher_test
