#include <QApplication>
#include <clocale>
#include <cstdio>

#include "app/LauncherApp.h"
#include "platform/LogFile.h"
#include "support/Log.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication application(argc, argv);

    std::string logPath = platform::LogFilePathFromEnvironment();
    if (!logPath.empty() && !platform::InstallLogFile(logPath)) {
        std::fprintf(stderr, "Launcher: cannot open the log file %s\n", logPath.c_str());
    }

    app::LauncherApp launcher;
    if (!launcher.InitInstance()) {
        return 1;
    }
    const settings::LauncherSettings& loaded = launcher.Config().Settings();
    hoplib::Log(hoplib::LogLevelProgress, L"started %s %s", loaded.title.c_str(),
                loaded.version.c_str());
    std::printf("Launcher: %s %s, %zu links, main picture %dx%d\n", loaded.title.c_str(),
                loaded.version.c_str(), loaded.links.size(), launcher.MainBitmap().width(),
                launcher.MainBitmap().height());
    return 0;
}
