/*
 * Checks how a mask image becomes a window region. Pixels of the magenta transparent colour are
 * left out, every other pixel is collected as runs per row, and a null image gives no region at
 * all.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "SkinFixtures.h"
#include "skin/BitmapToRegion.h"

using namespace skin_test;

namespace {

TEST(BitmapToRegion, NullMaskYieldsNoRegion) {
    EXPECT_FALSE(skin::BitmapToRegion(QImage(), skin::MaskTransparentColor).has_value());
}

TEST(BitmapToRegion, FullyMagentaMaskYieldsEmptyRegion) {
    const auto region =
        skin::BitmapToRegion(Solid(QSize(8, 5), Magenta), skin::MaskTransparentColor);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->isEmpty());
}

TEST(BitmapToRegion, CollectsEveryRunOfEveryRow) {
    // Row 0: ..XX..XX  (the last run reaches the row's end)
    // Row 1: X.......
    // Row 2: ........
    QImage mask = Solid(QSize(8, 3), Magenta);
    // Black pixels at 2, 3, 6 and 7 of row 0 form two runs, and the second one ends at the last
    // column.
    for (int x : {2, 3, 6, 7}) {
        mask.setPixelColor(x, 0, Qt::black);
    }
    mask.setPixelColor(0, 1, Qt::white);

    const auto region = skin::BitmapToRegion(mask, skin::MaskTransparentColor);
    ASSERT_TRUE(region.has_value());
    QRegion expected;
    expected += QRect(2, 0, 2, 1);
    expected += QRect(6, 0, 2, 1);
    expected += QRect(0, 1, 1, 1);
    EXPECT_EQ(*region, expected);
}

TEST(BitmapToRegion, IgnoresAlphaOfTheMask) {
    QImage mask(4, 1, QImage::Format_ARGB32);
    // The image is magenta with zero alpha, and one pixel is black with zero alpha. Only colour
    // decides, so just that pixel is in the region.
    mask.fill(QColor(255, 0, 255, 0));
    mask.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const auto region = skin::BitmapToRegion(mask, skin::MaskTransparentColor);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(*region, QRegion(1, 0, 1, 1));
}

}  // namespace
