/*
 * Tests that a LauncherConfig opened on an executable with a zip appended can decode the pictures
 * stored in that package. Each test draws a picture with Qt and encodes it in memory. It zips the
 * picture beside a minimal config entry, appends the zip to a copied executable and opens the
 * result. Message boxes reach the test through the Messages recorder passed to the constructor.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "TestPackage.h"
#include "settings/LauncherConfig.h"

namespace {

// Saves the image into an in-memory byte array in the given Qt format and returns the bytes as a
// string, ready to be stored as a zip entry.
std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

std::string PngOf(const QImage& image) {
    return Encoded(image, "PNG");
}

TEST(PackageResourcesTest, ImagesDecodeFromThePackageAndMissingOnesAreReported) {
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Draws an opaque red line on row 5, columns 10 to 19, over a transparent picture, so that
    // both alpha and colour can be checked after decoding.
    for (int x = 10; x < 20; ++x) {
        picture.setPixel(x, 5, qRgba(200, 10, 10, 255));
    }
    testpkg::TempDir dir;
    testpkg::Messages messages;
    settings::LauncherConfig config(messages.Recorder());
    ASSERT_TRUE(config.OpenPackageFile(testpkg::ExecutableWith(
        dir,
        testpkg::Zip({{"config/cg.txt", "[global]\n"}, {"config/main1.png", PngOf(picture)}}))));

    QImage loaded;
    ASSERT_TRUE(config.LoadPackageBitmap("config/main1.png", loaded));
    EXPECT_EQ(loaded.size(), QSize(40, 30));
    EXPECT_EQ(qAlpha(loaded.pixel(0, 0)), 0);
    EXPECT_EQ(loaded.pixel(12, 5), qRgba(200, 10, 10, 255));

    // A 10 x 2 crop taken at (10, 5) starts on the red line, so the crop's (0, 0) is the source's
    // (10, 5).
    QImage cropped = settings::CropBitmap(loaded, 10, 5, 10, 2);
    EXPECT_EQ(cropped.size(), QSize(10, 2));
    EXPECT_EQ(cropped.pixel(0, 0), qRgba(200, 10, 10, 255));

    QImage missing;
    // This name differs from the stored entry only in the case of one letter. The test expects the
    // lookup to fail and exactly one message box with this text and title.
    EXPECT_FALSE(config.LoadPackageImage("config/Main1.png", missing));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "读取图片失败");
    EXPECT_EQ(messages.shown[0].second, "启动失败");
}

TEST(PackageResourcesTest, PictureFormatIsRecognisedFromTheContentNotTheName) {
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 220));
    testpkg::TempDir dir;
    testpkg::Messages messages;
    settings::LauncherConfig config(messages.Recorder());
    ASSERT_TRUE(config.OpenPackageFile(
        testpkg::ExecutableWith(dir, testpkg::Zip({{"config/cg.txt", "[global]\n"},
                                                   {"config/1_n.png", Encoded(picture, "JPEG")},
                                                   {"config/1_d.png", Encoded(picture, "BMP")},
                                                   {"config/2_n.png", "not a picture"}}))));
    // The JPEG and BMP bytes are stored under .png names, so loading has to go by content. Colours
    // are compared within 4 because JPEG is lossy.
    for (const char* name : {"config/1_n.png", "config/1_d.png"}) {
        QImage loaded;
        ASSERT_TRUE(config.LoadPackageImage(name, loaded)) << name;
        EXPECT_EQ(loaded.size(), picture.size()) << name;
        const QRgb pixel = loaded.pixel(8, 4);
        EXPECT_NEAR(qRed(pixel), 30, 4) << name;
        EXPECT_NEAR(qGreen(pixel), 120, 4) << name;
        EXPECT_NEAR(qBlue(pixel), 220, 4) << name;
    }
    QImage broken;
    // This entry exists but is not a picture. Loading fails, yet no message box is expected,
    // unlike the missing entry above.
    EXPECT_FALSE(config.LoadPackageImage("config/2_n.png", broken));
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
