#pragma once

#include <QImage>
#include <string>

#include "settings/LauncherSettings.h"

namespace launcher {

// What the launcher windows need from the application object that runs them.
class ILauncherHost {
public:
    virtual ~ILauncherHost() = default;

    virtual const settings::LauncherSettings& Settings() const = 0;
    // Decodes a picture of the configuration package; a missing one has shown its message.
    virtual bool LoadPackageImage(const std::string& entryName, QImage& image) const = 0;

    // Set by "/autorun": the launcher starts in the notification area.
    virtual bool StartHidden() const = 0;
    virtual void SetStartHidden(bool hidden) = 0;

    // The game's start address (UTF-8), then the update and game windows, run modally; StartGame
    // returns the result of the last window it ran.
    virtual void SetStartUrl(const std::string& url) = 0;
    virtual int StartGame() = 0;
};

}  // namespace launcher
