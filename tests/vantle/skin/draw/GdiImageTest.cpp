// Images: loading PNG pictures from resources and memory, drawing them scaled, fitted and clipped to a circle.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "Pixels.h"
#include "Raii.h"
#include "PngTestModule.h"
#include "TempDir.h"
#include "SurfaceFixture.h"
#include "VantleApi.h"

using namespace pngtest;


// Draws pictures, made as PNG bytes with one colour in the left half and one in the right, onto
// empty surfaces and reads single pixels back. The pictures are loaded from a module's resources
// or straight from memory, and the caller owns the image it gets. A pixel of 0 means that nothing
// was drawn there, which is how the tests see where a fitted, clipped or failed drawing stops. The
// fitting rule is also checked alone, on plain rectangles.
TEST(FitRectTest, KeepsTheSourceShapeInsideTheBox) {
    // The shape of the source decides which side is filled, and the box does not. A source of 2 x
    // 1 takes the full width of 200 even in a box 20 high, giving height 100 and top 10 - 50 =
    // -40. In the last case the centre of the box is trunc(101 / 2) = 50, so the width of 16 runs
    // from 42 to 58.
    const struct { RECT box, source, want; } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 200, 100}, {0, 25, 100, 75}},    // wide source: full width, centred
        {{0, 0, 100, 100}, {0, 0, 100, 200}, {25, 0, 75, 100}},    // tall source: full height, centred
        {{10, 20, 74, 84}, {0, 0, 64, 64}, {10, 20, 74, 84}},      // square
        {{0, 0, 64, 64}, {0, 0, 30, 7}, {0, 25, 64, 39}},          // height cut: trunc(64 / (30/7)) = 14
        {{0, 0, 200, 20}, {0, 0, 2, 1}, {0, -40, 200, 60}},        // wide but low box: taller than the box
        {{0, 0, 101, 50}, {0, 0, 1, 3}, {42, 0, 58, 50}},          // width trunc(50 / 3) = 16, left 50 - 8
    };
    for (const auto& c : cases) {
        RECT r = TFitRectKeepAspect(c.box, c.source);
        EXPECT_TRUE(::EqualRect(&r, &c.want)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(ImageLoadTest, IdZeroOrMissingResourceGivesNull) {
    EXPECT_EQ(nullptr, TLoadImageFromResouce(0, nullptr, L"PNG"));
    EXPECT_EQ(nullptr, TLoadImageFromResouce(31999, nullptr, L"PNG"));
}

TEST(ImageLoadTest, PngResourceLoadsWithItsSizeAndColours) {
    TempDir dir;
    PngModule module(dir, 101, MakePng(24, 12, 0xFFFF0000, 0xFF0000FF));
    ASSERT_TRUE(module.get());
    // The image is declared after the module and so is released before the module is unloaded.
    std::unique_ptr<Gdiplus::Image> image(TLoadImageFromResouce(101, module.get(), L"PNG"));
    ASSERT_TRUE(image);
    EXPECT_EQ(24u, image->GetWidth());
    EXPECT_EQ(12u, image->GetHeight());
    EXPECT_EQ(nullptr, TLoadImageFromResouce(102, module.get(), L"PNG"));
    // Drawn unscaled it gives back its pixels.
    Surface s(24, 12);
    // At its own size the picture changes colour at x 12, and the points read at 5 and 18 lie well
    // inside each half.
    EXPECT_TRUE(TGdiPlusDrawImage(s.get(), image.get(), 0, 0, 24, 12, FALSE, FALSE));
    EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 5, 6));
    EXPECT_EQ(0xFF0000FFu, PixelAt(s.get(), 18, 6));
}

TEST(ImageDrawTest, NullOrBrokenImageDrawsNothing) {
    Surface s(8, 8);
    EXPECT_FALSE(TGdiPlusDrawImage(s.get(), nullptr, 0, 0, 8, 8, FALSE, FALSE));
    // These bytes are no picture. Drawing the result must answer FALSE and leave the surface at 0,
    // just as with a null image.
    std::unique_ptr<Gdiplus::Image> broken(ImageFromBytes({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    EXPECT_FALSE(TGdiPlusDrawImage(s.get(), broken.get(), 0, 0, 8, 8, FALSE, FALSE));
    EXPECT_EQ(0u, PixelAt(s.get(), 4, 4));
}

TEST(ImageDrawTest, TranslucentPixelsArrivePremultiplied) {
    std::unique_ptr<Gdiplus::Image> image(ImageFromBytes(MakePng(8, 8, 0x80FF0000, 0x80FF0000)));
    Surface s(8, 8);
    ASSERT_TRUE(TGdiPlusDrawImage(s.get(), image.get(), 0, 0, 8, 8, FALSE, FALSE));
    // Alpha 128 scales the red to 255 * 128 / 255 = 128, which gives 0x80800000.
    EXPECT_EQ(0x80800000u, PixelAt(s.get(), 4, 4));
}

TEST(ImageDrawTest, StretchedOrFittedIntoTheDestination) {
    std::unique_ptr<Gdiplus::Image> image(ImageFromBytes(MakePng(40, 20, 0xFFFF0000, 0xFF00FF00)));
    {
        Surface s(60, 60);
        // The 40 x 20 picture fills a square of 40 x 40, so its height is doubled and the colours
        // still meet at x 30.
        ASSERT_TRUE(TGdiPlusDrawImage(s.get(), image.get(), 10, 10, 40, 40, FALSE, FALSE));
        EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 15, 30));
        EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 45, 30));
        EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 15, 12));  // stretched over the whole height
        EXPECT_EQ(0u, PixelAt(s.get(), 5, 30));
        EXPECT_EQ(0u, PixelAt(s.get(), 55, 30));
    }
    {
        Surface s(60, 60);
        ASSERT_TRUE(TGdiPlusDrawImage(s.get(), image.get(), 10, 10, 40, 40, TRUE, FALSE));
        // Fitted: (10, 20)-(50, 40).
        EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 15, 30));
        EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 45, 30));
        // Both this point and the next lie inside the box of 10 to 50 but above and below the
        // fitted picture, so they tell fitting from stretching.
        EXPECT_EQ(0u, PixelAt(s.get(), 30, 14));
        EXPECT_EQ(0u, PixelAt(s.get(), 30, 45));
    }
}

TEST(ImageDrawTest, CircleKeepsTheCentreAndClearsTheCorners) {
    std::unique_ptr<Gdiplus::Image> image(ImageFromBytes(MakePng(40, 40, 0xFF0000FF, 0xFF0000FF)));
    Surface s(40, 40);
    ASSERT_TRUE(TGdiPlusDrawImage(s.get(), image.get(), 0, 0, 40, 40, FALSE, TRUE));
    EXPECT_EQ(0xFF0000FFu, PixelAt(s.get(), 20, 20));
    EXPECT_EQ(0xFF0000FFu, PixelAt(s.get(), 20, 3));
    EXPECT_EQ(0xFF0000FFu, PixelAt(s.get(), 3, 20));
    // The circle has its centre at (20, 20) and a radius of 20. The middle of pixel (5, 5) is
    // about 20.5 away, so it is just outside, while (20, 3) above is inside.
    for (const POINT p : {POINT{1, 1}, POINT{38, 1}, POINT{1, 38}, POINT{38, 38}, POINT{5, 5}})
        EXPECT_EQ(0u, PixelAt(s.get(), p.x, p.y)) << p.x << "," << p.y;
}

TEST(ImageDrawTest, SourcePartIsDrawnIntoTheDestination) {
    std::unique_ptr<Gdiplus::Image> image(ImageFromBytes(MakePng(20, 10, 0xFFFF0000, 0xFF00FF00)));
    Surface s(30, 30);
    // Only the right half (green), scaled to 30 x 30.
    ASSERT_TRUE(TGdiPlusDrawImageRect(image.get(), s.get(), 0, 0, 30, 30, RECT{10, 0, 20, 10}));
    EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 3, 15));
    EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 27, 15));
    // An empty source rectangle stands for the whole picture, so both colours appear here.
    Surface whole(30, 30);
    ASSERT_TRUE(TGdiPlusDrawImageRect(image.get(), whole.get(), 0, 0, 30, 30, RECT{}));
    EXPECT_EQ(0xFFFF0000u, PixelAt(whole.get(), 3, 15));
    EXPECT_EQ(0xFF00FF00u, PixelAt(whole.get(), 27, 15));
}
