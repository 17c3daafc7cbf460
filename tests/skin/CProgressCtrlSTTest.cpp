/*
 * Tests the skinned progress bar's range and position arithmetic, its setters that return the
 * previous value, and its painting onto a backdrop widget. The Bar fixture creates the bar as a
 * child of a 220 x 120 backdrop and sets the background colour and a 7 x 5 green tile. Shot crops
 * the backdrop snapshot to the bar's geometry, so coordinates are relative to the bar.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "SkinFixtures.h"
#include "skin/CProgressCtrlST.h"

using namespace skin_test;
using skin::CProgressCtrlST;

namespace {

constexpr skin::ColorRef BkColor = 0x3C2814;  // Backdrop as 0x00BBGGRR
const QColor TileColor = Green;

struct Bar {
    std::unique_ptr<QWidget> backdrop = MakeBackdrop(QSize(220, 120));
    CProgressCtrlST* bar = new CProgressCtrlST;

    explicit Bar(skin::WindowStyle style, const QRect& rect = QRect(0, 0, 202, 22)) {
        bar->Create(skin::StyleChild | skin::StyleVisible | style, rect, backdrop.get(), 350);
        bar->SetBkColor(BkColor);
        bar->SetBitmap(Solid(QSize(7, 5), TileColor), true);
    }
    QImage Shot() { return Snapshot(*backdrop).copy(bar->geometry()); }
};

// The default range is 100. An empty range 5..5 counts as 1, and a reversed range 10..4 gives 6.
TEST(ProgressRange, EmptyRangeCountsAsOne) {
    CProgressCtrlST bar;
    EXPECT_EQ(bar.GetRange(), 100);
    bar.SetRange(5, 5);
    EXPECT_EQ(bar.GetRange(), 1);
    bar.SetRange(10, 4);
    EXPECT_EQ(bar.GetRange(), 6);
}

TEST(ProgressRange, SetPosClampsToTheRange) {
    CProgressCtrlST bar;
    bar.SetRange(0, 1000);
    // SetPos returns the previous position, 0, while clamping 1500 to the upper end, 1000.
    EXPECT_EQ(bar.SetPos(1500), 0);
    EXPECT_EQ(bar.GetPos(), 1000);
    bar.SetPos(-3);
    EXPECT_EQ(bar.GetPos(), 0);
}

TEST(ProgressRange, StepItWrapsPastTheUpperEnd) {
    CProgressCtrlST bar;
    bar.SetRange(0, 1000);
    // SetStep returns the previous step, 10. From 900, a step of 250 reaches 1150, which is past
    // 1000, and the test expects 150, that is 1150 less the range. StepIt returns the position
    // from before the step.
    EXPECT_EQ(bar.SetStep(250), 10);
    bar.SetPos(900);
    EXPECT_EQ(bar.StepIt(), 900);
    EXPECT_EQ(bar.GetPos(), 150);
    EXPECT_EQ(bar.StepIt(), 150);
    EXPECT_EQ(bar.GetPos(), 400);
}

TEST(ProgressBitmap, ImageWithoutSizeIsRefused) {
    CProgressCtrlST bar;
    EXPECT_EQ(bar.SetBitmap(Solid(QSize(4, 4), Red), false), 0);
    EXPECT_EQ(bar.SetBitmap(QImage(), false), 1);
}

TEST(ProgressBkColor, ReportsThePreviousColour) {
    CProgressCtrlST bar;
    EXPECT_EQ(bar.SetBkColor(0x010203), CProgressCtrlST::DefaultColor);
    EXPECT_EQ(bar.SetBkColor(0x040506), 0x010203u);
}

TEST(ProgressPaint, HorizontalFillAndPercentText) {
    Bar fixture(0);
    fixture.bar->SetRange(0, 1000);
    fixture.bar->SetPos(250);
    const QImage plain = fixture.Shot();
    // Inner rectangle: 1-pixel inset, 200 wide; 25 % of it is 50 pixels.
    EXPECT_EQ(PixelAt(plain, 0, 0), Backdrop);
    EXPECT_EQ(PixelAt(plain, 1, 1), TileColor);
    EXPECT_EQ(PixelAt(plain, 50, 20), TileColor);
    EXPECT_EQ(PixelAt(plain, 51, 10), Backdrop);

    // In 0x00BBGGRR order, 0x0000FF is pure red, which matches the pen of the expected drawing.
    fixture.bar->SetTextColor(0x0000FF);
    fixture.bar->ShowPercent(true);
    const QImage withText = fixture.Shot();

    // The expected picture is the plain bar with "25%" drawn centred in red in the bar's own font,
    // and the shot must match it exactly.
    QImage expected = plain;
    {
        QPainter painter(&expected);
        painter.setFont(fixture.bar->font());
        painter.setPen(Red);
        painter.drawText(QRect(QPoint(0, 0), plain.size()), Qt::AlignCenter | Qt::TextSingleLine,
                         "25%");
    }
    EXPECT_NE(withText, plain);
    EXPECT_EQ(withText, expected);
}

TEST(ProgressPaint, VerticalFillGrowsFromTheBottomAndBorderFrames) {
    Bar fixture(skin::StyleProgressVertical | skin::StyleBorder, QRect(0, 0, 24, 104));
    fixture.bar->SetRange(0, 100);
    fixture.bar->SetPos(60);
    const QImage shot = fixture.Shot();
    // Border at the edge, then a 1-pixel gap, then 100 rows of which the lower 60 are filled.
    EXPECT_EQ(PixelAt(shot, 0, 0), QColor(Qt::black));
    EXPECT_EQ(PixelAt(shot, 23, 103), QColor(Qt::black));
    EXPECT_EQ(PixelAt(shot, 1, 101), Backdrop);
    EXPECT_EQ(PixelAt(shot, 2, 101), TileColor);
    EXPECT_EQ(PixelAt(shot, 21, 42), TileColor);
    EXPECT_EQ(PixelAt(shot, 10, 41), Backdrop);
}

TEST(ProgressPaint, TilesStartAtTheFilledCorner) {
    Bar fixture(skin::StyleProgressVertical, QRect(0, 0, 22, 102));
    QImage tile = Solid(QSize(7, 5), TileColor);
    tile.setPixelColor(0, 0, Red);
    fixture.bar->SetBitmap(tile, true);
    fixture.bar->SetRange(0, 100);
    fixture.bar->SetPos(50);
    const QImage shot = fixture.Shot();
    // Filled part: rows 51..100, columns 1..20.
    EXPECT_EQ(PixelAt(shot, 1, 51), Red);
    EXPECT_EQ(PixelAt(shot, 8, 56), Red);
    EXPECT_EQ(PixelAt(shot, 2, 51), TileColor);
}

}  // namespace
