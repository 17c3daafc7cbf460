/*
 * Renders each skin control into a PNG by placing it on an offscreen Backdrop widget, putting it
 * into one state, showing it and grabbing the widget's pixels. RenderGallery runs the scenes in a
 * fixed order and stops at the first file that cannot be written, leaving earlier files in place.
 * Every scene takes its pictures from DemoPictures, so the same code covers package images and
 * drawn gradients. The translucent scene builds a launcher dialog whose companion creates the link
 * buttons from the settings. It then lays the grab over a checkerboard so that transparency stays
 * visible.
 */
#include "GalleryScenes.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>

#include "dialog/CStandardDialog.h"
#include "dialog/CTranslucentDialog.h"
#include "skin/CProgressCtrlST.h"
#include "skin/CxSkinButton.h"

namespace gallery {

namespace {

// Backdrop colour used when a scene passes no colour of its own.
const QColor PanelColor(14, 26, 56);
constexpr skin::ColorRef LauncherKey = 0x00FF00;
// The game window's blue link pill in style.png: normal, down and over stacked 2 pixels apart.
const QRect PillNormal(180, 40, 72, 22);
const QRect PillDown(180, 64, 72, 22);
const QRect PillOver(180, 88, 72, 22);
const QRect ProgressTile(332, 40, 8, 14);
// Where the update window puts its bar and restart button on update.png.
const QRect UpdateBar(QPoint(58, 84), QPoint(461, 99));
const QPoint RestartCorner(478, 77);

// A top-level widget that shows a picture or a flat colour, to put controls on.
class Backdrop : public QWidget {
public:
    // The picture is drawn unscaled at the top-left, so any area it does not cover, or the whole
    // widget for a null picture, shows the colour.
    Backdrop(const QSize& size, const QImage& picture, const QColor& color = PanelColor)
        : picture_(picture), color_(color) {
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Filling first makes transparent parts of the picture show the colour.
        painter.fillRect(rect(), color_);
        painter.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
    QColor color_;
};

// Returns false when the file cannot be written; every scene stops and reports failure on that.
bool Save(const QImage& image, const QString& outDir, const QString& name) {
    return image.save(QDir(outDir).filePath(name), "PNG");
}

QImage Shoot(QWidget& widget) {
    // Showing and then processing events delivers the pending show, resize and paint events before
    // the pixels are grabbed.
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

QImage Checkerboard(const QSize& size) {
    QImage board(size, QImage::Format_RGB32);
    QPainter painter(&board);
    constexpr int Square = 16;
    for (int y = 0; y < size.height(); y += Square) {
        for (int x = 0; x < size.width(); x += Square) {
            // Parity of (x + y) / 16 alternates the squares: (0,0) gives 0, light; (16,0) gives 1,
            // white; (16,16) gives 2, light again.
            const bool light = ((x + y) / Square) % 2 == 0;
            painter.fillRect(x, y, Square, Square, light ? QColor(220, 220, 220) : Qt::white);
        }
    }
    return board;
}

// Builds the mask handed to SetSkin: magenta everywhere except a black ellipse inset one pixel
// from each edge.
QImage RoundMask(const QSize& size) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(QColor(255, 0, 255));
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1));
    return mask;
}

void Hover(skin::CxSkinButton& button) {
    // Sends a synthetic mouse move at the button's centre with no buttons held, so the button sees
    // the pointer over it without a real cursor.
    const QPointF inside(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, inside, button.mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
}

bool RenderButtonStates(const DemoPictures& pictures, const QString& outDir) {
    struct State {
        const char* file;
        std::function<void(skin::CxSkinButton&)> enter;
    };
    // Each state gets a fresh backdrop and button in the loop, so what one lambda sets never
    // carries into the next file.
    const State states[] = {
        {"button-normal.png", [](skin::CxSkinButton& button) { button.clearFocus(); }},
        {"button-over.png", [](skin::CxSkinButton& button) { Hover(button); }},
        {"button-down.png", [](skin::CxSkinButton& button) { button.setDown(true); }},
        {"button-checked.png", [](skin::CxSkinButton& button) { button.SetCheck(true); }},
        {"button-disabled.png", [](skin::CxSkinButton& button) { button.setEnabled(false); }},
    };
    const QImage none;
    for (const State& state : states) {
        Backdrop backdrop(QSize(104, 38), QImage(),
                          pictures.StylePiece(PillNormal).pixelColor(0, 0));
        skin::CxSkinButton button;
        button.Create(L"Website", skin::StyleChild | skin::StyleVisible | skin::StyleAutoCheckBox,
                      QRect(QPoint(16, 8), PillNormal.size()), &backdrop, 187);
        // Only the normal, down and over faces are given; the other three image slots stay null.
        button.SetSkin(pictures.StylePiece(PillNormal), pictures.StylePiece(PillDown),
                       pictures.StylePiece(PillOver), none, none, none, skin::DrawModeNormal, 0, 0);
        button.SetTextColor(0xFFFFFF);
        backdrop.show();
        QApplication::processEvents();
        // The state is entered only after the backdrop is shown and its events are processed, and
        // Shoot processes events again before grabbing.
        state.enter(button);
        if (!Save(Shoot(backdrop), outDir, state.file)) {
            return false;
        }
    }
    return true;
}

bool RenderLauncherButton(const DemoPictures& pictures, const QString& outDir) {
    // Builds the scene twice, first unpressed and then pressed through setDown, writing one file
    // for each.
    for (const bool down : {false, true}) {
        const QImage normal = pictures.LinkNormal(1);
        // Growing by 24 leaves a 12-pixel margin on every side, matching the button's offset of
        // 12,12.
        Backdrop backdrop(normal.size() + QSize(24, 24), QImage(), normal.pixelColor(0, 0));
        skin::CxSkinButton button;
        button.Create(L"", skin::StyleChild | skin::StyleVisible,
                      QRect(QPoint(12, 12), normal.size()), &backdrop, 201);
        const QImage none;
        button.SetSkin(normal, pictures.LinkDown(1), none, none, none, none, 0, 0, 0);
        button.setDown(down);
        if (!Save(Shoot(backdrop), outDir,
                  down ? "button-launcher-down.png" : "button-launcher-normal.png")) {
            return false;
        }
    }
    return true;
}

bool RenderMaskedButton(const DemoPictures& pictures, const QString& outDir) {
    const QImage scene = pictures.UpdatePicture();
    Backdrop backdrop(scene.size(), scene);
    skin::CxSkinButton button;
    const QImage face = pictures.RestartButton();
    button.Create(L"", skin::StyleChild | skin::StyleVisible, QRect(RestartCorner, face.size()),
                  &backdrop, 352);
    const QImage none;
    // The same face serves as the normal and down image, and the round mask is sized to that face.
    button.SetSkin(face, face, none, none, none, RoundMask(face.size()), skin::DrawModeNormal, 0,
                   0);
    return Save(Shoot(backdrop), outDir, "button-masked.png");
}

bool RenderProgressBars(const DemoPictures& pictures, const QString& outDir) {
    // The tile is cut once and used by both bars that take a bitmap.
    const QImage tile = pictures.StylePiece(ProgressTile);
    {
        const QImage scene = pictures.UpdatePicture();
        Backdrop backdrop(scene.size(), scene);
        skin::CProgressCtrlST bar;
        bar.Create(skin::StyleChild | skin::StyleVisible | skin::StyleProgressSmooth, UpdateBar,
                   &backdrop, 350);
        bar.SetTextColor(0xFAFFFF);
        bar.ShowPercent(true);
        bar.SetBkColor(0x040B0B);
        bar.SetBitmap(tile, false);
        // A range of 0 to 1000 at position 250 gives the 25 percent in the file name; the step is
        // set, but StepIt is not called here.
        bar.SetRange(0, 1000);
        bar.SetStep(250);
        bar.SetPos(250);
        if (!Save(Shoot(backdrop), outDir, "progress-25.png")) {
            return false;
        }
    }
    {
        // Vertical bordered bar on a plain backdrop; SetRange is not called, so position 60 is
        // read against whatever range the control starts with.
        Backdrop backdrop(QSize(80, 180), QImage());
        skin::CProgressCtrlST bar;
        bar.Create(
            skin::StyleChild | skin::StyleVisible | skin::StyleBorder | skin::StyleProgressVertical,
            QRect(18, 10, 44, 160), &backdrop, 351);
        bar.SetBkColor(0x040B0B);
        bar.SetBitmap(tile, false);
        bar.ShowPercent(true);
        bar.SetPos(60);
        if (!Save(Shoot(backdrop), outDir, "progress-vertical-60.png")) {
            return false;
        }
    }
    // This bar gets no bitmap, colours or percent text, so it shows the control's default drawing
    // at position 40.
    Backdrop backdrop(QSize(240, 40), QImage());
    skin::CProgressCtrlST bar;
    bar.Create(skin::StyleChild | skin::StyleVisible, QRect(20, 10, 200, 20), &backdrop, 352);
    bar.SetPos(40);
    return Save(Shoot(backdrop), outDir, "progress-default-40.png");
}

// Companion dialog made by GalleryLauncher; on init it places one launcher button for each
// LinkButtons entry, at its settings position and sized to its normal picture.
class GalleryCompanion : public launcher::CStandardDialog {
public:
    GalleryCompanion(const DemoPictures& pictures, QWidget* parent)
        : CStandardDialog(LauncherKey, parent), pictures_(pictures) {}

protected:
    bool OnInitDialog() override {
        CStandardDialog::OnInitDialog();
        const QImage none;
        for (const LinkButton& link : pictures_.LinkButtons()) {
            const QImage normal = pictures_.LinkNormal(link.number);
            auto* button = new skin::CxSkinButton;
            button->Create(L"", skin::StyleChild | skin::StyleVisible,
                           QRect(link.position, normal.size()), this, 201);
            button->SetSkin(normal, pictures_.LinkDown(link.number), none, none, none, none, 0, 0,
                            0);
        }
        return true;
    }

private:
    // Held by reference, so the DemoPictures must outlive the dialog; in RenderTranslucent it
    // does.
    const DemoPictures& pictures_;
};

class GalleryLauncher : public launcher::CTranslucentDialog {
public:
    explicit GalleryLauncher(const DemoPictures& pictures)
        : CTranslucentDialog(pictures.LauncherPicture(), nullptr), pictures_(pictures) {}

protected:
    // Builds the companion and sets its m_translucentDlg back-pointer to this launcher before
    // handing it to the base.
    launcher::CStandardDialog* CreateStandardDialog() override {
        auto* companion = new GalleryCompanion(pictures_, this);
        companion->m_translucentDlg = this;
        return companion;
    }
    // Overridden as empty, so this launcher adds no child controls of its own beyond what the
    // companion creates.
    void OnInitChildren() override {}

private:
    const DemoPictures& pictures_;
};

bool RenderTranslucent(const DemoPictures& pictures, const QString& outDir) {
    GalleryLauncher launcherWindow(pictures);
    // The grab keeps alpha, and drawing it over the checkerboard in the default source-over mode
    // lets transparent areas show the squares.
    const QImage window = Shoot(launcherWindow);
    QImage composed = Checkerboard(window.size());
    {
        // The painter lives in its own scope so that it finishes with composed before the image is
        // saved.
        QPainter painter(&composed);
        painter.drawImage(0, 0, window);
    }
    return Save(composed, outDir, "translucent.png");
}

}  // namespace

bool RenderGallery(const DemoPictures& pictures, const QString& outDir) {
    // The && chain short-circuits, so once one scene fails the later scenes are not rendered.
    return RenderButtonStates(pictures, outDir) && RenderLauncherButton(pictures, outDir) &&
           RenderMaskedButton(pictures, outDir) && RenderProgressBars(pictures, outDir) &&
           RenderTranslucent(pictures, outDir);
}

}  // namespace gallery
