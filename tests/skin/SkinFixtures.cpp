/*
 * Helpers for pixel tests of skinned widgets. Solid builds reference images, MakeBackdrop gives a
 * shown window for controls to sit on, and Snapshot with PixelAt reads back what was painted.
 */
#include "SkinFixtures.h"

#include <QApplication>
#include <QPalette>

namespace skin_test {

QImage Solid(const QSize& size, const QColor& color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

std::unique_ptr<QWidget> MakeBackdrop(const QSize& size) {
    auto backdrop = std::make_unique<QWidget>();
    QPalette colors = backdrop->palette();
    colors.setColor(QPalette::Window, Backdrop);
    backdrop->setPalette(colors);
    backdrop->setAutoFillBackground(true);
    backdrop->resize(size);
    backdrop->show();
    return backdrop;
}

QImage Snapshot(QWidget& topLevel) {
    // Pending show and paint events run first so the grab sees the finished frame; RGB32 matches
    // the format Solid produces.
    QApplication::processEvents();
    return topLevel.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor PixelAt(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

}  // namespace skin_test
