// Draws every picture of the demo configuration package into a folder:
//   demo-art OUTDIR
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "DemoArt.h"
#include "ToolUsage.h"

namespace {

int Usage(bool asked) {
    return tools::PrintUsage(
        "usage: demo-art OUTDIR\n"
        "\n"
        "Draws every picture of the demo configuration package (main1.png, update.png,\n"
        "style.png, logo.png and the button pictures) into OUTDIR as PNG files. Needs no\n"
        "screen.\n",
        asked);
}

}  // namespace

// Exactly one argument, the output folder, is accepted; a help request is answered first, and any
// other count prints the usage as a failure.
int main(int argc, char** argv) {
    if (tools::WantsHelp(argc, argv)) {
        return Usage(true);
    }
    if (argc != 2) {
        return Usage(false);
    }
    // Drawing needs no screen; text still needs the platform's font database.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QGuiApplication keeps a reference to this count, so it must outlive app; passing 1 keeps
    // OUTDIR away from Qt's own option parsing.
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);

    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    demo::Pictures pictures;
    demo::DrawLauncherArt(pictures);
    demo::DrawUpdateArt(pictures);
    demo::DrawGameSkinArt(pictures);
    // The first file that cannot be written stops the run with status 1; files written before it
    // stay in the folder.
    for (const demo::Picture& picture : pictures) {
        const QString path = QDir(folder).filePath(picture.fileName);
        if (!picture.image.save(path, "PNG", 9)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
