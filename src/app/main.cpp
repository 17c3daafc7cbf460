/*
 * Process entry: sets the UTF-8 C locale, prepares the Flash player and the web engine before the
 * QApplication exists, installs an optional log file named by the environment, chooses the view
 * rendering, then runs the launcher and returns its exit code.
 */
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/LauncherApp.h"
#include "browser/ViewRendering.h"
#include "platform/LogFile.h"
#include "player/FlashPlayerScheme.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    game::PrepareFlashPlayer();
    app::LauncherApp::PrepareBeforeApplication();
    QApplication application(argc, argv);

    std::string logPath = platform::LogFilePathFromEnvironment();
    if (!logPath.empty() && !platform::InstallLogFile(logPath)) {
        std::fprintf(stderr, "Launcher: cannot open the log file %s\n", logPath.c_str());
    }

    browser::ChooseViewRendering();
    app::LauncherApp launcher;
    return launcher.Run(std::vector<std::string>(argv, argv + argc));
}
