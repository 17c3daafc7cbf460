/*
 * Runs the skin-gallery program on a temporary folder and checks three things: it exits with code
 * 0, it leaves a readable picture for each listed state, and it draws hover and pressed buttons
 * differently from normal.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(SkinGallery, WritesOnePictureForEveryState) {
    const QString binDir = qEnvironmentVariable("LAUNCHER_BIN_DIR");
    if (binDir.isEmpty()) {
        // The test is skipped rather than failed outside ctest, since the program's folder is then
        // unknown.
        GTEST_SKIP() << "LAUNCHER_BIN_DIR is not set (run through ctest)";
    }
    QTemporaryDir outDir;
    ASSERT_TRUE(outDir.isValid());
    QProcess gallery;
    gallery.start(QDir(binDir).filePath("skin-gallery"), {outDir.path()});
    // The wait is two minutes at most, so a hung gallery fails here.
    ASSERT_TRUE(gallery.waitForFinished(120000));
    ASSERT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    for (const char* name :
         {"button-normal.png", "button-over.png", "button-down.png", "button-disabled.png",
          "button-masked.png", "progress-25.png", "progress-vertical-60.png", "translucent.png"}) {
        const QImage picture(QDir(outDir.path()).filePath(name));
        EXPECT_FALSE(picture.isNull()) << name;
    }
    const QImage normal(QDir(outDir.path()).filePath("button-normal.png"));
    const QImage over(QDir(outDir.path()).filePath("button-over.png"));
    const QImage down(QDir(outDir.path()).filePath("button-down.png"));
    EXPECT_NE(normal, over);
    EXPECT_NE(normal, down);
}

}  // namespace
