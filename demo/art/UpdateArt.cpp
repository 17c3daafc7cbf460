/*
 * Draws the update window's picture and the pressed and unpressed faces of its restart button,
 * appending each to the pictures list under a file name. DrawUpdatePicture paints the panel onto
 * an image filled with key white, then KeepWhiteOutside, guided by a mask of the same rounded
 * path, forces every pixel outside the panel to key white and nudges any key white inside to
 * NearWhite. Each button face is cropped from that finished background by ComposeOn and passed
 * through AvoidKeyWhite, so the whole button rectangle stays visible.
 */
#include <QLinearGradient>
#include <QPainterPath>

#include "DemoArt.h"
#include "DemoLayout.h"
#include "Icons.h"
#include "Theme.h"

namespace demo {

namespace {

using namespace theme;

const QRgb KeyWhite = qRgb(0xff, 0xff, 0xff);
// One step below key white in each channel: it looks the same but no longer matches.
const QRgb NearWhite = qRgb(0xfe, 0xfe, 0xfe);

// The window shows every pure white pixel as a hole, so the panel keeps a hard edge (no blending
// towards white) and no white of its own.
QImage PanelMask(const QPainterPath& panel) {
    QImage mask(layout::UpdateSize, QImage::Format_Grayscale8);
    mask.fill(0);
    // This painter gets no antialiasing hint, so every mask pixel is 0 or 255 and matches the
    // unantialiased base fill in DrawUpdatePicture.
    QPainter painter(&mask);
    painter.fillPath(panel, Qt::white);
    return mask;
}

void AvoidKeyWhite(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only the low 24 bits, the colour, are compared; the alpha byte is ignored.
            if ((row[x] & 0xFFFFFF) == (KeyWhite & 0xFFFFFF)) {
                row[x] = NearWhite;
            }
        }
    }
}

void KeepWhiteOutside(QImage& image, const QImage& mask) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* inside = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (inside[x] != 0 && (row[x] & 0xFFFFFF) == (KeyWhite & 0xFFFFFF)) {
                row[x] = NearWhite;
            } else if (inside[x] == 0) {
                row[x] = KeyWhite;
            }
        }
    }
}

void DrawHeader(QPainter& painter, const QRectF& panel) {
    DrawEmblem(painter, QRectF(16, 10, 32, 32));
    DrawWordmark(painter, QPointF(layout::UpdateStatusText.x(), 33), BoldFont(17),
                 QStringLiteral("DEMO ONLINE"));
    QFont caption = BoldFont(10);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    painter.setFont(caption);
    painter.setPen(WithAlpha(Cyan, 200));
    // The caption box is 200 pixels wide and ends 20 pixels inside the panel's right edge, with
    // the text right-aligned.
    painter.drawText(QRectF(panel.right() - 220, 16, 200, 18), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("GAME UPDATE"));
    DrawFadingLine(painter, panel.left() + 8, panel.right() - 8, 44, WithAlpha(Gold, 170));
}

void DrawProgressGroove(QPainter& painter) {
    const QRectF bar(layout::UpdateProgressBar);
    painter.setPen(QPen(WithAlpha(Cyan, 110), 1.0));
    painter.setBrush(QColor(0x0b, 0x0b, 0x04));
    // The groove extends 2.5 pixels past the progress bar's rectangle on every side.
    painter.drawPath(RoundedRect(bar.adjusted(-2.5, -2.5, 2.5, 2.5), 4));
}

QImage DrawUpdatePicture() {
    const QRectF bounds(QPointF(0, 0), QSizeF(layout::UpdateSize));
    QPainterPath panel = RoundedRect(bounds, layout::UpdatePanelRadius);
    QImage image(layout::UpdateSize, QImage::Format_RGB32);
    // Anything the panel doesn't cover stays key white.
    image.fill(KeyWhite);
    {
        QPainter painter(&image);
        // This base fill runs before SetUpPainter, so it is not antialiased and its edge matches
        // the mask exactly.
        painter.fillPath(panel, QColor(0x05, 0x0b, 0x1c));
        SetUpPainter(painter);
        const QRectF inner = bounds.adjusted(1, 1, -1, -1);
        QLinearGradient body(inner.topLeft(), inner.bottomLeft());
        body.setColorAt(0.0, QColor(0x1e, 0x3d, 0x75));
        body.setColorAt(1.0, QColor(0x0b, 0x18, 0x38));
        painter.setPen(QPen(WithAlpha(Gold, 150), 1.2));
        painter.setBrush(body);
        painter.drawPath(
            RoundedRect(inner.adjusted(0.6, 0.6, -0.6, -0.6), layout::UpdatePanelRadius - 1.5));
        // Clipping to a path 2 pixels inside the border keeps the glows and header from spilling
        // over it.
        painter.setClipPath(
            RoundedRect(inner.adjusted(2, 2, -2, -2), layout::UpdatePanelRadius - 3));
        DrawGlow(painter, QPointF(70, 20), 200, WithAlpha(Cyan, 45));
        DrawGlow(painter, QPointF(inner.right() - 40, inner.bottom()), 160, WithAlpha(Gold, 30));
        DrawHeader(painter, inner);
        DrawProgressGroove(painter);
    }
    KeepWhiteOutside(image, PanelMask(panel));
    return image;
}

void DrawRestartButton(QPainter& painter, const QRectF& box, bool down) {
    const QRectF face = box.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0.0, down ? QColor(0x14, 0x2a, 0x56) : QColor(0x33, 0x68, 0xb8));
    fill.setColorAt(1.0, down ? QColor(0x0c, 0x1a, 0x3c) : QColor(0x18, 0x35, 0x6a));
    painter.setPen(QPen(WithAlpha(Gold, down ? 240 : 180), 1.3));
    painter.setBrush(fill);
    painter.drawEllipse(face);
    // The icon sits 5 pixels inside the face and moves down one pixel when pressed.
    icons::DrawRestart(painter, face.adjusted(5, 5, -5, -5).translated(0, down ? 1 : 0),
                       down ? Gold : GoldLight);
}

}  // namespace

void DrawUpdateArt(Pictures& pictures) {
    const QImage background = DrawUpdatePicture();
    pictures.push_back({QStringLiteral("update.png"), background});
    // The loop makes the unpressed face, then the pressed one; with button number 5 the names
    // would be 5_n.png and 5_d.png.
    for (const bool down : {false, true}) {
        QImage button = ComposeOn(
            background, layout::UpdateRestartButton,
            [&](QPainter& painter, const QRectF& box) { DrawRestartButton(painter, box, down); });
        // The button image is opaque, so any pure white in it, including any copied from outside
        // the panel, would show as a hole.
        AvoidKeyWhite(button);
        pictures.push_back({QStringLiteral("%1_%2.png")
                                .arg(layout::UpdateRestartButtonNumber)
                                .arg(down ? 'd' : 'n'),
                            button});
    }
}

}  // namespace demo
