/*
 * Draws the launcher pictures: the full background, main1.png, and a normal and a pressed picture
 * for each clickable area. DrawLauncherPicture paints shadow, clipped panel body, border, title,
 * web page well and crystal onto a transparent canvas, in that order, so each later layer covers
 * the earlier ones. DrawLauncherArt then passes that background to ComposeOn with each button
 * rectangle and a painting callback. It numbers the files in sequence: link buttons 1 to 4, then
 * minimise 5 and close 6, each as N_n.png and N_d.png.
 */
#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>
#include <functional>

#include "DemoArt.h"
#include "DemoLayout.h"
#include "Icons.h"
#include "Theme.h"

namespace demo {

namespace {

using namespace theme;

void DrawShadow(QPainter& painter, const QPainterPath& panel) {
    // The shadow is built on its own canvas so that the blur affects only the shadow. It must be
    // drawn before the panel body, which covers most of it.
    QImage shadow = TransparentCanvas(layout::LauncherSize);
    {
        QPainter shade(&shadow);
        shade.setRenderHint(QPainter::Antialiasing);
        // Shifted 6 pixels down, so after the blur the shadow shows mostly below the panel.
        shade.fillPath(panel.translated(0, 6), WithAlpha(Qt::black, 190));
    }
    Blur(shadow, 6);
    painter.drawImage(0, 0, shadow);
}

void DrawMountains(QPainter& painter, const QRectF& panel) {
    const qreal base = panel.bottom();
    const struct {
        qreal height;
        qreal phase;
        QColor colour;
    } ridges[] = {
        {150, 0.0, WithAlpha(Royal, 70)},
        {110, 1.7, WithAlpha(DeepBlue, 150)},
        {70, 3.1, WithAlpha(Night, 210)},
    };
    for (const auto& ridge : ridges) {
        QPainterPath path;
        path.moveTo(panel.left(), base);
        // The path is sampled every 4 pixels and runs to right+1 so the last sample reaches the
        // right edge before the path drops back to the base.
        for (qreal x = panel.left(); x <= panel.right() + 1; x += 4) {
            const qreal t = x / panel.width();
            // peaks stays between 0.1 and 1.0 (0.55 ± 0.25 ± 0.2), so the 150-pixel ridge rises
            // between 15 and 150 pixels above the bottom edge.
            const qreal peaks = 0.55 + 0.25 * std::sin(t * 9.0 + ridge.phase) +
                                0.2 * std::sin(t * 23.0 + ridge.phase * 2.0);
            path.lineTo(x, base - ridge.height * peaks);
        }
        path.lineTo(panel.right(), base);
        path.closeSubpath();
        painter.fillPath(path, ridge.colour);
    }
}

void DrawPanelBody(QPainter& painter, const QPainterPath& panel) {
    const QRectF bounds = panel.boundingRect();
    painter.save();
    // The clip keeps the gradient, glows, mountains and header band inside the rounded corners; it
    // is restored before the two lines below, which are drawn unclipped.
    painter.setClipPath(panel);

    QLinearGradient body(bounds.topLeft(), bounds.bottomLeft());
    body.setColorAt(0.0, QColor(0x1c, 0x3a, 0x70));
    body.setColorAt(0.45, QColor(0x11, 0x25, 0x4b));
    body.setColorAt(1.0, QColor(0x0a, 0x15, 0x33));
    painter.fillRect(bounds, body);
    DrawGlow(painter, QPointF(260, 150), 420, WithAlpha(Cyan, 40));
    DrawGlow(painter, QRectF(layout::LauncherCrystalArea).center(), 160, WithAlpha(Gold, 45));
    DrawMountains(painter, bounds);

    const QRectF header(bounds.left(), bounds.top(), bounds.width(), layout::LauncherHeaderHeight);
    QLinearGradient band(header.topLeft(), header.bottomLeft());
    band.setColorAt(0.0, QColor(0x2a, 0x52, 0x92));
    band.setColorAt(1.0, QColor(0x14, 0x2b, 0x5c));
    painter.fillRect(header, band);
    DrawGlow(painter, QPointF(bounds.left() + 60, header.center().y()), 120, WithAlpha(Gold, 50));
    painter.restore();

    // A gold line marks the bottom of the header; a fainter cyan line, inset 40 on each side,
    // follows 2 pixels lower.
    DrawFadingLine(painter, bounds.left(), bounds.right(), header.bottom(), WithAlpha(Gold, 210));
    DrawFadingLine(painter, bounds.left() + 40, bounds.right() - 40, header.bottom() + 2,
                   WithAlpha(Cyan, 60));
}

void DrawPanelBorder(QPainter& painter, const QRectF& panel) {
    QLinearGradient rim(panel.topLeft(), panel.bottomLeft());
    rim.setColorAt(0.0, WithAlpha(GoldLight, 230));
    rim.setColorAt(0.5, WithAlpha(Gold, 150));
    rim.setColorAt(1.0, WithAlpha(GoldDeep, 200));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1.6));
    // Inset by 0.8, half the 1.6 pen width, so the stroke lies inside the panel edge rather than
    // being cut by it.
    painter.drawPath(
        RoundedRect(panel.adjusted(0.8, 0.8, -0.8, -0.8), layout::LauncherPanelRadius));
    painter.setPen(QPen(WithAlpha(Qt::white, 28), 1.0));
    // The inner white line is inset 3 with its radius cut by 2.5, so it runs roughly parallel to
    // the rim.
    painter.drawPath(RoundedRect(panel.adjusted(3, 3, -3, -3), layout::LauncherPanelRadius - 2.5));
    painter.restore();
}

void DrawTitle(QPainter& painter) {
    const QRectF panel(layout::LauncherPanel);
    // With the panel at (14,10), the emblem sits at (30,20) and the wordmark baseline at (100,56);
    // the subtitle at (103,74) is indented 3 pixels past the wordmark and ends inside the 78-high
    // header.
    DrawEmblem(painter, QRectF(panel.left() + 16, panel.top() + 10, 58, 58));
    DrawWordmark(painter, QPointF(panel.left() + 86, panel.top() + 46), BoldFont(30),
                 QStringLiteral("DEMO ONLINE"));
    QFont subtitle = BoldFont(11);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 4.0);
    painter.setFont(subtitle);
    painter.setPen(WithAlpha(Cyan, 210));
    painter.drawText(QPointF(panel.left() + 89, panel.top() + 64), QStringLiteral("GAME LAUNCHER"));
}

void DrawWebPageArea(QPainter& painter) {
    const QRectF page(layout::LauncherWebPage);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(WithAlpha(Cyan, 35));
    // A soft cyan halo reaches 6 pixels beyond the page, and the framed well sits 2.5 pixels
    // outside it.
    painter.drawPath(RoundedRect(page.adjusted(-6, -6, 6, 6), 10));
    QLinearGradient well(page.topLeft(), page.bottomLeft());
    well.setColorAt(0.0, QColor(0x07, 0x10, 0x26));
    well.setColorAt(1.0, QColor(0x0b, 0x18, 0x36));
    painter.setBrush(well);
    painter.setPen(QPen(WithAlpha(Cyan, 150), 1.2));
    painter.drawPath(RoundedRect(page.adjusted(-2.5, -2.5, 2.5, 2.5), 7));

    // A faint grid and mark: what shows while the page loads.
    painter.setClipRect(page);
    painter.setPen(QPen(WithAlpha(Sky, 22), 1.0));
    // Grid lines start 20 inside the page and repeat every 40: x 56, 96 and so on, up to 636.
    for (qreal x = page.left() + 20; x < page.right(); x += 40) {
        painter.drawLine(QPointF(x, page.top()), QPointF(x, page.bottom()));
    }
    for (qreal y = page.top() + 20; y < page.bottom(); y += 40) {
        painter.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
    }
    DrawGlow(painter, page.center(), 260, WithAlpha(Royal, 70));
    painter.setOpacity(0.35);
    DrawEmblem(painter, QRectF(page.center().x() - 50, page.top() + 70, 100, 100));
    painter.restore();
}

void DrawCrystal(QPainter& painter) {
    const QRectF area(layout::LauncherCrystalArea);
    DrawGlow(painter, area.center(), 90, WithAlpha(Cyan, 60));
    DrawEmblem(painter, QRectF(area.center().x() - 45, area.top() + 14, 90, 90));
    painter.setPen(WithAlpha(Muted, 200));
    QFont caption = BoldFont(11);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 3.0);
    painter.setFont(caption);
    // The caption fills the 20-pixel band that starts 34 above the area bottom, y 492 to 512.
    painter.drawText(QRectF(area.left(), area.bottom() - 34, area.width(), 20), Qt::AlignCenter,
                     QStringLiteral("ADVENTURE AWAITS"));
}

QImage DrawLauncherPicture() {
    QImage image = TransparentCanvas(layout::LauncherSize);
    QPainter painter(&image);
    SetUpPainter(painter);
    // The calls below run in stacking order, back to front.
    const QRectF panelRect(layout::LauncherPanel);
    const QPainterPath panel = RoundedRect(panelRect, layout::LauncherPanelRadius);
    DrawShadow(painter, panel);
    DrawPanelBody(painter, panel);
    DrawPanelBorder(painter, panelRect);
    DrawTitle(painter);
    DrawWebPageArea(painter);
    DrawCrystal(painter);
    return image;
}

void DrawLinkButton(QPainter& painter, const QRectF& box, bool down, const icons::IconPainter& icon,
                    const QString& label) {
    // A pressed face moves 1 pixel down and darkens, and its top line turns dark instead of light.
    // A 180x54 box gives a 177x51 face.
    const QRectF face = box.adjusted(1.5, 1.5, -1.5, -1.5).translated(0, down ? 1 : 0);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0.0, down ? QColor(0x17, 0x30, 0x60) : QColor(0x2e, 0x60, 0xae));
    fill.setColorAt(1.0, down ? QColor(0x0e, 0x20, 0x46) : QColor(0x18, 0x35, 0x6a));
    painter.setPen(QPen(WithAlpha(Gold, down ? 235 : 170), 1.3));
    painter.setBrush(fill);
    painter.drawPath(RoundedRect(face, 10));
    painter.setPen(QPen(WithAlpha(down ? Qt::black : Qt::white, down ? 90 : 45), 1.0));
    painter.drawLine(QPointF(face.left() + 10, face.top() + 2),
                     QPointF(face.right() - 10, face.top() + 2));

    // The icon sits in a 17-pixel-radius disc centred 28 pixels in from the face's left edge.
    const QPointF centre(face.left() + 28, face.center().y());
    painter.setPen(QPen(WithAlpha(Gold, 140), 1.2));
    painter.setBrush(WithAlpha(Night, 150));
    painter.drawEllipse(centre, 17, 17);
    icon(painter, QRectF(centre.x() - 10, centre.y() - 10, 20, 20), down ? Gold : GoldLight);

    QFont font = BoldFont(14);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(font);
    painter.setPen(WithAlpha(Qt::black, 120));
    const QRectF text(face.left() + 54, face.top(), face.width() - 60, face.height());
    // A translucent black copy one pixel lower is drawn first, as a shadow under the label.
    painter.drawText(text.translated(0, 1), Qt::AlignVCenter | Qt::AlignLeft, label);
    painter.setPen(down ? GoldLight : Ink);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
}

void DrawWindowButton(QPainter& painter, const QRectF& box, bool down, QColor pressed,
                      const icons::IconPainter& icon) {
    const QRectF face = box.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(WithAlpha(Qt::white, down ? 30 : 55), 1.0));
    painter.setBrush(down ? pressed : WithAlpha(Qt::white, 20));
    painter.drawPath(RoundedRect(face, 6));
    // For a 32x28 button the face is 30x26 and the icon side is 18.
    const qreal side = face.height() - 8;
    icon(painter,
         QRectF(face.center().x() - side / 2, face.center().y() - side / 2, side, side)
             .translated(0, down ? 1 : 0),
         down ? Qt::white : Ink);
}

}  // namespace

void DrawLauncherArt(Pictures& pictures) {
    // The background is drawn once, saved as main1.png, and reused as the base of every button
    // picture.
    const QImage background = DrawLauncherPicture();
    pictures.push_back({QStringLiteral("main1.png"), background});

    const struct {
        icons::IconPainter icon;
        QString label;
    } links[] = {
        {icons::DrawHome, QStringLiteral("HOME")},
        {icons::DrawGem, QStringLiteral("RECHARGE")},
        {icons::DrawChat, QStringLiteral("FORUM")},
        {icons::DrawHeadset, QStringLiteral("SUPPORT")},
    };
    int number = 1;
    // number advances together with i, so the link buttons become 1 to 4; links has one entry for
    // each of the four rectangles.
    for (size_t i = 0; i < layout::LauncherLinkButtons.size(); ++i, ++number) {
        for (const bool down : {false, true}) {
            // The names come out as, for example, 3_n.png and 3_d.png.
            pictures.push_back({QStringLiteral("%1_%2.png").arg(number).arg(down ? 'd' : 'n'),
                                ComposeOn(background, layout::LauncherLinkButtons[i],
                                          [&](QPainter& painter, const QRectF& box) {
                                              DrawLinkButton(painter, box, down, links[i].icon,
                                                             links[i].label);
                                          })});
        }
    }

    const struct {
        QRect area;
        QColor pressed;
        icons::IconPainter icon;
    } windowButtons[] = {
        {layout::LauncherMinimiseButton, Royal, icons::DrawMinimise},
        {layout::LauncherCloseButton, QColor(0xc8, 0x43, 0x3a), icons::DrawClose},
    };
    for (const auto& button : windowButtons) {
        for (const bool down : {false, true}) {
            pictures.push_back(
                {QStringLiteral("%1_%2.png").arg(number).arg(down ? 'd' : 'n'),
                 ComposeOn(background, button.area, [&](QPainter& painter, const QRectF& box) {
                     DrawWindowButton(painter, box, down, button.pressed, button.icon);
                 })});
        }
        // number is advanced once both states are written, and it continues from 5 after the
        // links, so minimise is 5 and close is 6.
        ++number;
    }
}

}  // namespace demo
