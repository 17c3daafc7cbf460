/*
 * Supplies the images the gallery renders. Each image is read as a PNG from the config folder when
 * the package is detected, and otherwise painted as a rounded vertical gradient of a fixed size.
 * The constructor decides once, by whether main1.png exists, if any file is read at all. Every
 * getter then goes through Load and falls back to Gradient when the result is null, so one missing
 * or unreadable file is replaced without affecting the others. LinkButtons likewise reads button
 * placements from cg.txt or returns two fixed positions.
 */
#include "DemoPictures.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>

namespace gallery {

namespace {

// Draws a rounded rectangle filled from top to bottom colour on a transparent canvas, with a faint
// white one-pixel outline; the half-pixel inset keeps the antialiased stroke inside the image.
QImage Gradient(const QSize& size, const QColor& top, const QColor& bottom, int radius) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return image;
}

}  // namespace

DemoPictures::DemoPictures(const QString& configDir)
    : configDir_(configDir), fromPackage_(QFile::exists(QDir(configDir).filePath("main1.png"))) {}

QImage DemoPictures::Load(const QString& name) const {
    // Returns a null image when not in package mode or when the file is missing or unreadable,
    // which every caller treats as the signal to draw a gradient instead.
    return fromPackage_ ? QImage(QDir(configDir_).filePath(name)) : QImage();
}

QImage DemoPictures::LauncherPicture() const {
    const QImage picture = Load("main1.png");
    return picture.isNull() ? Gradient(QSize(640, 400), QColor(40, 70, 140), QColor(10, 20, 50), 24)
                            : picture;
}

QImage DemoPictures::LinkNormal(int number) const {
    const QImage picture = Load(QString("%1_n.png").arg(number));
    return picture.isNull()
               ? Gradient(QSize(160, 48), QColor(70, 110, 200), QColor(30, 50, 120), 10)
               : picture;
}

QImage DemoPictures::LinkDown(int number) const {
    const QImage picture = Load(QString("%1_d.png").arg(number));
    // Same size and colours as LinkNormal but with the gradient reversed, so the pressed face
    // looks inverted.
    return picture.isNull()
               ? Gradient(QSize(160, 48), QColor(30, 50, 120), QColor(70, 110, 200), 10)
               : picture;
}

std::vector<LinkButton> DemoPictures::LinkButtons() const {
    std::vector<LinkButton> buttons;
    const QString settingsPath = QDir(configDir_).filePath("cg.txt");
    if (!fromPackage_ || !QFile::exists(settingsPath)) {
        return {LinkButton{1, QPoint(450, 100)}, LinkButton{2, QPoint(450, 160)}};
    }
    QSettings settings(settingsPath, QSettings::IniFormat);
    // A missing or non-numeric linkCount reads as 0, which gives an empty list.
    const int count = settings.value("global/linkCount").toInt();
    for (int number = 1; number <= count; ++number) {
        const QString section = QString("link%1/").arg(number);
        const int type = settings.value(section + "type").toInt();
        // Sections whose type is outside 1 to 3 are skipped but still use up their number, so
        // numbers can have gaps; for example, count 3 with link2 of type 0 yields buttons 1 and 3.
        if (type >= 1 && type <= 3) {
            buttons.push_back(LinkButton{number, QPoint(settings.value(section + "x").toInt(),
                                                        settings.value(section + "y").toInt())});
        }
    }
    return buttons;
}

QImage DemoPictures::UpdatePicture() const {
    const QImage picture = Load("update.png");
    return picture.isNull() ? Gradient(QSize(520, 124), QColor(30, 60, 120), QColor(10, 25, 60), 6)
                            : picture;
}

QImage DemoPictures::StylePiece(const QRect& area) const {
    const QImage style = Load("style.png");
    if (!style.isNull()) {
        // Parts of area lying outside style.png come back filled with zero, as QImage::copy does.
        return style.copy(area);
    }
    // The test is strictly greater, so PillNormal at y 40 keeps the light-to-dark gradient while
    // PillDown at y 64 and PillOver at y 88 get the reversed one.
    const bool lower = area.y() > 40;
    return Gradient(area.size(), lower ? QColor(30, 50, 120) : QColor(90, 140, 230),
                    lower ? QColor(90, 140, 230) : QColor(30, 50, 120), 4);
}

QImage DemoPictures::RestartButton() const {
    const QImage picture = Load("8_n.png");
    return picture.isNull()
               ? Gradient(QSize(30, 30), QColor(240, 190, 80), QColor(170, 110, 20), 15)
               : picture;
}

}  // namespace gallery
