// skin-gallery OUTDIR: renders the skin controls and the translucent launcher window into PNG
// files, one per state, from the demo package's pictures (or drawn stand-ins without them).
#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdio>

#include "DemoPictures.h"
#include "GalleryScenes.h"
#include "ToolUsage.h"

namespace {

int Usage(bool asked) {
    return tools::PrintUsage(
        "usage: skin-gallery OUTDIR\n"
        "\n"
        "Renders every state of the skin controls (buttons, progress bars) and the translucent\n"
        "launcher window into PNG files in OUTDIR, from the demo package's pictures (drawn\n"
        "stand-ins where those are missing). Needs no screen.\n",
        asked);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (tools::WantsHelp(argc, argv)) {
        return Usage(true);
    }
    if (argc != 2) {
        return Usage(false);
    }
    // Defaults to the offscreen platform so the tool runs without a display, while keeping any
    // value already set; it has to be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists, so rerunning into the same OUTDIR
    // overwrites the files.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "skin-gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    // LAUNCHER_DEMO_CONFIG_DIR has to be defined at build time.
    const gallery::DemoPictures pictures(QStringLiteral(LAUNCHER_DEMO_CONFIG_DIR));
    if (!gallery::RenderGallery(pictures, outDir)) {
        std::fprintf(stderr, "skin-gallery: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    // FromPackage only reports whether main1.png was found, so some pictures may still have been
    // drawn even when this line says they came from the package.
    std::printf("skin-gallery: pictures %s written to %s\n",
                pictures.FromPackage() ? "of the demo package" : "drawn as stand-ins", argv[1]);
    return 0;
}
