/*
 * Tests the translucent picture window through the test doubles: centring arithmetic in a
 * parameterised suite, then the dialog's first-show setup, element rendering into RenderedFrame,
 * companion sizing and closing, companion release on destruction, the key colour, the window shape
 * mask and drag-to-move. Each dialog test builds its own TestTranslucentDialog from a
 * FramedPicture and checks geometry, the rendered frame, mask() or grab() rather than what reaches
 * the screen. Mouse input is built by SendMouse and delivered with QApplication::sendEvent, so it
 * reaches the widget at once without going through the window system.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <string>

#include "TestDialogs.h"
#include "dialog/WindowPlacement.h"
#include "platform/WorkArea.h"

using namespace launcher_test;
using launcher::CTranslucentElement;

namespace {

// One centring case: the work area, the window size and the top-left corner CenteredOrigin must
// return.
struct Centring {
    QRect workArea;
    QSize window;
    QPoint expected;
};

class CenteredOriginCases : public ::testing::TestWithParam<Centring> {};

// CenteredOrigin is expected to give the work-area origin plus half the spare width and height,
// with no clamping to the work area.
TEST_P(CenteredOriginCases, CentresWithoutClamping) {
    const Centring c = GetParam();
    EXPECT_EQ(launcher::CenteredOrigin(c.workArea, c.window), c.expected);
}

// Names each instance by its position in Values, so every new case needs a matching entry in
// names.
std::string CentringName(const ::testing::TestParamInfo<Centring>& info) {
    static const char* const names[] = {"Fits", "OffsetWorkArea", "LargerThanWorkArea"};
    return names[info.index];
}

// Traced: 0 + (1280 - 600) / 2 = 340, then 100 + (1280 - 601) / 2 = 439 and 30 + (994 - 401) / 2 =
// 326; in the oversized case (800 - 901) / 2 = -50 and (600 - 803) / 2 = -101, because C++ integer
// division truncates toward zero.
INSTANTIATE_TEST_SUITE_P(
    WorkAreas, CenteredOriginCases,
    ::testing::Values(Centring{QRect(0, 0, 1280, 1024), QSize(600, 400), QPoint(340, 312)},
                      Centring{QRect(100, 30, 1280, 994), QSize(601, 401), QPoint(439, 326)},
                      // Larger than the work area: negative, halves rounded toward zero.
                      Centring{QRect(0, 0, 800, 600), QSize(901, 803), QPoint(-50, -101)}),
    CentringName);

// Element that fills one rectangle with one colour; SetColor asks for a new render through
// RequestRender, which reaches the dialog the element is registered with.
class ColourElement : public CTranslucentElement {
public:
    ColourElement(const QRect& area, const QColor& color) : area_(area), color_(color) {}
    void Draw(QPainter& painter) override { painter.fillRect(area_, color_); }
    void SetColor(const QColor& color) {
        color_ = color;
        RequestRender();
    }

private:
    QRect area_;
    QColor color_;
};

// Reads the dialog's rendered frame buffer rather than the screen, so it needs no exposed window.
QColor FramePixel(const TestTranslucentDialog& dialog, int x, int y) {
    return QColor::fromRgba(dialog.RenderedFrame().pixel(x, y));
}

TEST(TranslucentDialog, FirstShowCreatesCentresAndRendersOnce) {
    const QImage picture = FramedPicture(QSize(120, 90), 10);
    TestTranslucentDialog dialog(picture);
    dialog.show();
    QApplication::processEvents();

    EXPECT_EQ(dialog.initChildrenCalls, 1);
    EXPECT_EQ(dialog.size(), QSize(120, 90));
    EXPECT_EQ(dialog.pos(), launcher::CenteredOrigin(platform::WorkArea(), QSize(120, 90)));
    ASSERT_NE(dialog.Companion(), nullptr);
    EXPECT_EQ(dialog.Companion()->geometry(), QRect(0, 0, 120, 90));
    EXPECT_TRUE(dialog.Companion()->isVisible());
    EXPECT_EQ(dialog.RenderedFrame().size(), QSize(120, 90));
    // With a 10-pixel transparent band on a 120x90 picture, (60,45) lies in the opaque blue
    // interior and (2,2) lies in the fully transparent band.
    EXPECT_EQ(FramePixel(dialog, 60, 45), QColor(0, 0, 255));
    EXPECT_EQ(qAlpha(dialog.RenderedFrame().pixel(2, 2)), 0);

    // A second show after hide must not run child initialisation again.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.initChildrenCalls, 1);
}

// With centring off, show keeps the position set by move and takes the window size from the
// picture.
TEST(TranslucentDialog, StaysWhereItWasPlacedWithoutCentring) {
    TestTranslucentDialog dialog(FramedPicture(QSize(50, 40), 0));
    dialog.m_centerWindow = false;
    dialog.move(33, 44);
    dialog.show();
    EXPECT_EQ(dialog.geometry(), QRect(33, 44, 50, 40));
}

// Elements are drawn in registration order over the picture, so second (20..49) covers first
// (10..39) where they overlap at (25,25); the hidden element covers the whole frame but is
// skipped, so (70,70) stays blue.
TEST(TranslucentDialog, RendersVisibleElementsInOrderAndHonoursSuspension) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
    ColourElement first(QRect(10, 10, 30, 30), Qt::red);
    ColourElement second(QRect(20, 20, 30, 30), Qt::yellow);
    ColourElement hidden(QRect(0, 0, 100, 80), Qt::black);
    hidden.m_visible = false;
    dialog.RegisterElement(&first);
    dialog.RegisterElement(&second);
    dialog.RegisterElement(&hidden);
    EXPECT_EQ(first.m_listener, &dialog);
    dialog.show();

    EXPECT_EQ(FramePixel(dialog, 15, 15), QColor(Qt::red));
    EXPECT_EQ(FramePixel(dialog, 25, 25), QColor(Qt::yellow));
    EXPECT_EQ(FramePixel(dialog, 70, 70), QColor(0, 0, 255));

    // While m_renderSuspended is set, a render request leaves the frame unchanged; the second
    // SetColor, after the flag is cleared, is the one that produces the render.
    dialog.m_renderSuspended = true;
    first.SetColor(Qt::green);
    EXPECT_EQ(FramePixel(dialog, 15, 15), QColor(Qt::red));
    dialog.m_renderSuspended = false;
    first.SetColor(Qt::green);
    EXPECT_EQ(FramePixel(dialog, 15, 15), QColor(Qt::green));

    // After unregistering, (45,45) lies only in second's old area, so the next render shows the
    // picture there.
    dialog.UnregisterElement(&second);
    EXPECT_EQ(second.m_listener, nullptr);
    first.SetColor(Qt::green);
    EXPECT_EQ(FramePixel(dialog, 45, 45), QColor(0, 0, 255));
}

// Resizing the picture window is expected to resize the companion so that it covers the window
// from (0,0).
TEST(TranslucentDialog, CompanionFollowsTheSize) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
    dialog.show();
    dialog.resize(130, 70);
    QApplication::processEvents();
    EXPECT_EQ(dialog.Companion()->geometry(), QRect(0, 0, 130, 70));
}

// Accept and reject both hide the picture window and the companion, and the companion keeps its
// own result code.
TEST(TranslucentDialog, ClosingTheCompanionClosesThePictureWindow) {
    for (const bool ok : {true, false}) {
        TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
        dialog.show();
        ok ? dialog.Companion()->accept() : dialog.Companion()->reject();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Companion()->isVisible());
        EXPECT_EQ(dialog.Companion()->result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

// DoModal's own result stays Rejected even though the run was ended by the companion's accept; the
// Accepted result is read from the companion.
TEST(TranslucentDialog, CompanionOkEndsTheModalRun) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.Companion()->accept(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_EQ(dialog.Companion()->result(), QDialog::Accepted);
}

// The QPointer becomes null once the companion widget is deleted, so this checks that destroying
// the dialog deletes the companion after exactly one ReleaseResources call.
TEST(TranslucentDialog, DestructionReleasesAndDeletesTheCompanion) {
    int releases = 0;
    auto dialog = std::make_unique<TestTranslucentDialog>(FramedPicture(QSize(100, 80), 0));
    dialog->releaseCount = &releases;
    dialog->buildCompanion = [](TestCompanion& companion) {
        companion.AddButton(QRect(5, 5, 20, 10));
    };
    dialog->show();
    QPointer<launcher::CStandardDialog> companion = dialog->Companion();
    dialog.reset();
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(companion.isNull());
}

// An explicit release before destruction counts once more; TestCompanion sets its button to null
// on the first call, so the second call deletes a null pointer.
TEST(TranslucentDialog, ReleasingBeforeDestructionIsSafe) {
    int releases = 0;
    auto dialog = std::make_unique<TestTranslucentDialog>(FramedPicture(QSize(100, 80), 0));
    dialog->releaseCount = &releases;
    dialog->buildCompanion = [](TestCompanion& companion) {
        companion.AddButton(QRect(5, 5, 20, 10));
    };
    dialog->show();
    dialog->Companion()->ReleaseResources();
    dialog.reset();
    EXPECT_EQ(releases, 2);
}

// With no companion, show and resize must still work and StandardDialog() stays null.
TEST(TranslucentDialog, RunsWithoutCompanion) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0), false);
    dialog.show();
    dialog.resize(90, 60);
    EXPECT_EQ(dialog.StandardDialog(), nullptr);
}

// The companion paints a KeyGreen square and a black square: the key-coloured square shows the
// blue picture through it, black stays black, and an unpainted area of the companion also shows
// the picture.
TEST(TranslucentDialog, KeyColouredPixelsOfTheCompanionAreInvisible) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
    dialog.buildCompanion = [](TestCompanion& companion) {
        companion.paint = [](QPainter& painter) {
            painter.fillRect(QRect(10, 10, 20, 20), QColor(0, 255, 0));
            painter.fillRect(QRect(40, 10, 20, 20), QColor(0, 0, 0));
        };
    };
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(15, 15)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(45, 15)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(75, 45)), QColor(0, 0, 255));
}

// The picture is 100x80 with a 10-pixel band, so its opaque part spans x 10..89 and y 10..69, and
// its half-transparent red stripe covers rows 10..13. The mask is expected to include partly
// transparent pixels and visible companion controls, and to leave out the rest of the band.
TEST(TranslucentDialog, ShapeCoversThePictureAndTheCompanionControls) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 10));
    dialog.buildCompanion = [](TestCompanion& companion) {
        companion.AddButton(QRect(0, 0, 8, 8));
    };
    dialog.show();
    QApplication::processEvents();
    const QRegion shape = dialog.mask();
    EXPECT_TRUE(shape.contains(QPoint(50, 40)));
    EXPECT_TRUE(shape.contains(QPoint(50, 11)));  // half transparent
    EXPECT_TRUE(shape.contains(QPoint(3, 3)));    // the button over a transparent pixel
    EXPECT_FALSE(shape.contains(QPoint(95, 75)));
    EXPECT_FALSE(shape.contains(QPoint(9, 40)));

    // Hiding the button removes its area from the mask once events are processed.
    dialog.Companion()->button->hide();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.mask().contains(QPoint(3, 3)));
}

// Press and release report LeftButton as the button that changed, a move reports NoButton, and
// held gives the buttons that are down.
void SendMouse(QWidget& target, QEvent::Type type, const QPoint& local, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(local), QPointF(target.mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// A press at (50,40) and a move to (80,60) make a (30,20) drag, so the window goes from (100,100)
// to (130,120), whether the press lands on the dialog or on the companion above it.
TEST(TranslucentDialog, PressOnThePictureOrTheCompanionSurfaceDragsTheWindow) {
    for (const bool onCompanion : {false, true}) {
        TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
        dialog.m_centerWindow = false;
        dialog.move(100, 100);
        dialog.show();
        QWidget& target = onCompanion ? static_cast<QWidget&>(*dialog.Companion())
                                      : static_cast<QWidget&>(dialog);
        SendMouse(target, QEvent::MouseButtonPress, QPoint(50, 40), Qt::LeftButton);
        SendMouse(target, QEvent::MouseMove, QPoint(80, 60), Qt::LeftButton);
        SendMouse(target, QEvent::MouseButtonRelease, QPoint(80, 60), Qt::NoButton);
        EXPECT_EQ(dialog.pos(), QPoint(130, 120)) << onCompanion;
    }
}

// With m_dragAnywhere off, a press and a move on the picture leave the position unchanged.
TEST(TranslucentDialog, NoDragWhenDragAnywhereIsOff) {
    TestTranslucentDialog dialog(FramedPicture(QSize(100, 80), 0));
    dialog.m_centerWindow = false;
    dialog.m_dragAnywhere = false;
    dialog.move(100, 100);
    dialog.show();
    SendMouse(dialog, QEvent::MouseButtonPress, QPoint(50, 40), Qt::LeftButton);
    SendMouse(dialog, QEvent::MouseMove, QPoint(80, 60), Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
}

}  // namespace
