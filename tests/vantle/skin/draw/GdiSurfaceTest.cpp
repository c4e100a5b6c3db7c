// Surfaces, recolouring, blending and GDI+ shapes checked pixel by pixel on memory surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Pixels.h"
#include "Raii.h"
#include "SurfaceFixture.h"
#include "VantleApi.h"


// Creates small 32-bit surfaces, draws, recolours or blends on them and compares the pixels with
// exact premultiplied values. Where the edges are sharp, a test visits each pixel, so a write
// outside the area fails as well as a gap inside it. Ellipses and lines are checked only at chosen
// points. The last test creates and frees a surface through the DLL's ordinals to show that the
// exports work as the direct calls do.
TEST(SurfaceTest, BitmapHeaderIsBottomUp32BitFilled) {
    BITMAPINFO info;
    // The structure starts as 0xCC bytes, so a field that the function leaves unset cannot pass
    // for a zero.
    std::memset(&info, 0xCC, sizeof(info));
    void* bits = nullptr;
    raii::Bitmap bitmap(TCreateARGBBitmap2(3, 2, &info, &bits, 0x5A));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(40u, info.bmiHeader.biSize);
    EXPECT_EQ(3, info.bmiHeader.biWidth);
    EXPECT_EQ(2, info.bmiHeader.biHeight);  // positive: bottom-up
    EXPECT_EQ(1, info.bmiHeader.biPlanes);
    EXPECT_EQ(32, info.bmiHeader.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), info.bmiHeader.biCompression);
    // The size is 3 * 2 pixels of 4 bytes, 24 in all, and the loop below checks that each of these
    // bytes has the fill value.
    EXPECT_EQ(24u, info.bmiHeader.biSizeImage);
    EXPECT_EQ(0u, *reinterpret_cast<DWORD*>(&info.bmiColors[0]));
    const BYTE* p = static_cast<const BYTE*>(bits);
    for (int i = 0; i < 24; ++i) ASSERT_EQ(0x5A, p[i]) << i;
}

TEST(SurfaceTest, SizesBelowOneGiveNothing) {
    // To GDI a negative height asks for a top-down bitmap, but here it is refused like any other
    // size below one.
    const struct { int w, h; } cases[] = {{0, 5}, {5, 0}, {5, -3}, {-1, -1}};
    for (const auto& c : cases) {
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(nullptr, TCreateARGBBitmap2(c.w, c.h, nullptr, &bits, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(nullptr, TCreateColorHDC(nullptr, c.w, c.h, 0xFF00FF00)) << c.w << "x" << c.h;
    }
}

TEST(SurfaceTest, ColourFillIsPremultipliedExactly) {
    // Each colour channel is multiplied by alpha / 255: 0x40FFFFFF has alpha 64, so each 255
    // becomes 64, or 0x40. Black with alpha 1 keeps its alpha and has no colour to scale.
    const struct { DWORD argb; uint32_t want; } cases[] = {
        {0, 0},
        {0xFFFF0000, 0xFFFF0000},
        {0x80FF0000, 0x80800000},
        {0x8000FF00, 0x80008000},
        {0x40FFFFFF, 0x40404040},
        {0xFF123456, 0xFF123456},
        {0x01000000, 0x01000000},
    };
    for (const auto& c : cases) {
        Surface s(4, 3, c.argb);
        ASSERT_TRUE(s.get());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(c.want, PixelAt(s.get(), x, y)) << std::hex << c.argb << " at " << x << "," << y;
    }
}

TEST(SurfaceTest, FreeingTheDeviceContextFreesItsBitmap) {
    HDC dc = TCreateColorHDC(nullptr, 8, 8, 0xFF000000);
    ASSERT_TRUE(dc);
    // The bitmap's handle has to be taken while the device context still exists. Afterwards
    // GetObjectType gives 0 for a handle that is no longer valid, which shows that both objects
    // are gone.
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    ASSERT_EQ(static_cast<DWORD>(OBJ_BITMAP), ::GetObjectType(bitmap));
    TDeleteMemHDC(dc);
    EXPECT_EQ(0u, ::GetObjectType(bitmap));
    EXPECT_EQ(0u, ::GetObjectType(dc));
}

TEST(SurfaceTest, ZeroClearsOnlyTheArea) {
    Surface s(10, 10, 0xFF336699);
    // The arguments are left, top, width and height, so the cleared area is x 2 to 5 and y 3 to 7.
    TZeroMemHDC(s.get(), 2, 3, 4, 5);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            ASSERT_EQ(inside ? 0u : 0xFF336699u, PixelAt(s.get(), x, y)) << x << "," << y;
        }
}

TEST(SurfaceTest, RecolourPremultipliesByEachPixelsOwnAlpha) {
    Surface s(4, 1, 0);
    // Pixels of alpha 255, 128, 1 and 0, in various colours.
    TGdiPlusFillRectangle(s.get(), 0xFF0000FF, 0, 0, 1, 1);
    TGdiPlusFillRectangle(s.get(), 0x80FF0000, 1, 0, 2, 1);
    TGdiPlusFillRectangle(s.get(), 0x01FFFFFF, 2, 0, 3, 1);
    // The old colour is dropped and only the alpha counts: alpha 128 turns green 255 into 128, and
    // alpha 1 turns it into 1.
    TColorMemHDC(nullptr, s.get(), 0, 0, 4, 1, 0xFF00FF00);
    EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 0, 0));
    EXPECT_EQ(0x80008000u, PixelAt(s.get(), 1, 0));  // green 128, red and blue 0, alpha kept
    EXPECT_EQ(0x01000100u, PixelAt(s.get(), 2, 0));
    EXPECT_EQ(0u, PixelAt(s.get(), 3, 0));  // alpha 0 stays
}

TEST(SurfaceTest, RecolourTouchesOnlyTheArea) {
    Surface s(6, 6, 0xFF808080);
    // Unlike the fill above, this call takes a width and a height: 2 x 3 from (1, 1) covers x 1 to
    // 2 and y 1 to 3.
    TColorMemHDC(nullptr, s.get(), 1, 1, 2, 3, 0xFFFF0000);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 4;
            ASSERT_EQ(inside ? 0xFFFF0000u : 0xFF808080u, PixelAt(s.get(), x, y)) << x << "," << y;
        }
}

TEST(SurfaceTest, BlendsArePremultipliedSourceOver) {
    // Half red has alpha 128, so white keeps 255 * 127 / 255 = 127 in each channel. Red adds 128 +
    // 127 = 255, and green and blue stay at 127, or 0x7F.
    const struct { DWORD source; BYTE constant; uint32_t want; } cases[] = {
        {0x80FF0000, 255, 0xFFFF7F7F},  // half red over white
        {0xFFFF0000, 255, 0xFFFF0000},
        {0x00000000, 255, 0xFFFFFFFF},  // transparent leaves the ground
        {0xFFFF0000, 0, 0xFFFFFFFF},    // constant alpha 0 draws nothing
    };
    for (const auto& c : cases) {
        Surface ground(4, 4, 0xFFFFFFFF), source(4, 4, c.source);
        // The result is 1 in each case, including those where the ground does not change, so it
        // does not tell whether anything became visible.
        EXPECT_EQ(1, TAlphaBlend2(ground.get(), 0, 0, 4, 4, source.get(), 0, 0, c.constant));
        EXPECT_EQ(c.want, PixelAt(ground.get(), 2, 2)) << std::hex << c.source;
    }
}

TEST(SurfaceTest, StretchedBlendCoversTheWholeDestination) {
    Surface ground(20, 20, 0), source(2, 2, 0xFF0000FF);
    // The 2 x 2 source is scaled up to 10 x 10 and covers 5 to 14 both ways. The checks read its
    // first and last pixel and the columns directly outside, 4 and 15.
    TAlphaBlend(ground.get(), 5, 5, 10, 10, source.get(), 0, 0, 2, 2, 255);
    EXPECT_EQ(0xFF0000FFu, PixelAt(ground.get(), 5, 5));
    EXPECT_EQ(0xFF0000FFu, PixelAt(ground.get(), 14, 14));
    EXPECT_EQ(0u, PixelAt(ground.get(), 4, 10));
    EXPECT_EQ(0u, PixelAt(ground.get(), 15, 10));
}

TEST(ShapeTest, FilledRectangleCoversLeftTopUpToRightBottom) {
    Surface s(10, 10);
    TGdiPlusFillRectangle(s.get(), 0xFFFF0000, 2, 3, 7, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 6;
            ASSERT_EQ(inside ? 0xFFFF0000u : 0u, PixelAt(s.get(), x, y)) << x << "," << y;
        }
}

TEST(ShapeTest, EllipseFillsItsCentreAndLeavesCorners) {
    Surface s(21, 21);
    TGdiplusFillEllipse(s.get(), 0xFF00FF00, 0, 0, 21, 21);
    EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 10, 10));
    EXPECT_EQ(0xFF00FF00u, PixelAt(s.get(), 10, 2));
    // The point (20, 10) is in the last column at half height. The fill does not reach it,
    // although the box given is 21 wide.
    for (const POINT p : {POINT{0, 0}, POINT{20, 0}, POINT{0, 20}, POINT{20, 20}, POINT{20, 10}})
        EXPECT_EQ(0u, PixelAt(s.get(), p.x, p.y)) << p.x << "," << p.y;
}

TEST(ShapeTest, EllipseOutlineLeavesItsInsideEmpty) {
    Surface s(21, 21);
    TGdiPlusDrawEllipse(s.get(), 0xFF0000FF, 2, 0, 0, 20, 20);
    EXPECT_EQ(0u, PixelAt(s.get(), 10, 10));
    EXPECT_EQ(0u, PixelAt(s.get(), 0, 0));
    EXPECT_EQ(0xFFu, Alpha(PixelAt(s.get(), 10, 0)));
    EXPECT_EQ(0xFFu, Alpha(PixelAt(s.get(), 0, 10)));
}

TEST(ShapeTest, LinesRunFromStartToEnd) {
    // The points listed stop short of the end point: for a line to x 10 the last one checked is at
    // x 9. Each line also has one point well away from it that must stay empty.
    const struct { int x1, y1, x2, y2; POINT on[3]; POINT off; } cases[] = {
        {0, 5, 10, 5, {{0, 5}, {5, 5}, {9, 5}}, {5, 8}},        // horizontal
        {4, 0, 4, 10, {{4, 0}, {4, 5}, {4, 9}}, {7, 5}},        // vertical
        {0, 0, 10, 10, {{1, 1}, {5, 5}, {8, 8}}, {8, 2}},       // 45 degrees
        {0, 0, 10, 5, {{0, 0}, {4, 2}, {8, 4}}, {4, 8}},        // slanted
    };
    for (const auto& c : cases) {
        Surface s(12, 12);
        TGdiPlusDrawLine(s.get(), 0xFFFF0000, c.x1, c.y1, c.x2, c.y2, 1);
        // Any alpha above 0 counts as drawn, since smoothing can spread a slanted line over
        // neighbouring pixels.
        for (const POINT& p : c.on) EXPECT_NE(0u, Alpha(PixelAt(s.get(), p.x, p.y))) << c.x2 << "," << c.y2 << " at " << p.x << "," << p.y;
        EXPECT_EQ(0u, PixelAt(s.get(), c.off.x, c.off.y)) << c.x2 << "," << c.y2;
    }
}

TEST(ShapeTest, RectangleOutlineIsInsetByHalfThePenWidth) {
    Surface s(20, 20);
    // The empty rectangle at the end means no clip. The pen is centred on its path, so insetting
    // the path by half the width keeps the outline inside the edges that were passed.
    TGdiPlusDrawRectange(s.get(), 0xFFFF0000, 2, 2, 2, 18, 18, RECT{});
    // A pen of 2 on (3, 3)-(17, 17) covers the border from 2 to 18 and nothing else.
    EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 2, 10));
    EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 10, 2));
    EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 17, 10));
    EXPECT_EQ(0xFFFF0000u, PixelAt(s.get(), 10, 17));
    EXPECT_EQ(0u, PixelAt(s.get(), 10, 10));
    EXPECT_EQ(0u, PixelAt(s.get(), 6, 6));
    EXPECT_EQ(0u, PixelAt(s.get(), 0, 10));
    EXPECT_EQ(0u, PixelAt(s.get(), 19, 10));
}

TEST(ShapeTest, ClippedRectangleFillsOnlyTheBorderStripsInsideTheClip) {
    Surface s(20, 20);
    // With a clip the border is made of strips 3 wide. The right one would start at 20 - 3 = 17,
    // beyond the clip's edge at 10, so nothing of it is drawn.
    TGdiPlusDrawRectange(s.get(), 0xFF00FF00, 3, 0, 0, 20, 20, RECT{0, 0, 10, 20});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool border = x < 3 || y < 3 || y >= 17 || x >= 17;
            const bool want = border && x < 10;
            ASSERT_EQ(want ? 0xFF00FF00u : 0u, PixelAt(s.get(), x, y)) << x << "," << y;
        }
}

TEST(SurfaceExportTest, FamilyIsExportedByOrdinalFromTheLibrary) {
    raii::Module vantle(::LoadLibraryW(L"Vantle.dll"));
    ASSERT_TRUE(vantle);
    for (WORD ordinal = 1400; ordinal <= 1413; ++ordinal)
        EXPECT_TRUE(::GetProcAddress(vantle.get(), MAKEINTRESOURCEA(ordinal))) << ordinal;
    using CreateColorHdc = HDC (*)(HWND, int, int, DWORD);
    using DeleteMemHdc = void (*)(HDC);
    // Through void*, as function pointers of unrelated types do not convert directly.
    auto create = reinterpret_cast<CreateColorHdc>(
        reinterpret_cast<void*>(::GetProcAddress(vantle.get(), MAKEINTRESOURCEA(1401))));
    auto destroy = reinterpret_cast<DeleteMemHdc>(
        reinterpret_cast<void*>(::GetProcAddress(vantle.get(), MAKEINTRESOURCEA(1413))));
    // Both functions are needed before a surface is made, as one without the other would leave it
    // with nothing to free it.
    ASSERT_TRUE(create && destroy);
    HDC dc = create(nullptr, 5, 5, 0x80FF0000);
    ASSERT_TRUE(dc);
    EXPECT_EQ(0x80800000u, PixelAt(dc, 2, 2));
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    // The export must free the bitmap along with the device context, just as TDeleteMemHDC does
    // when called directly. It is called while the module is still loaded.
    destroy(dc);
    EXPECT_EQ(0u, ::GetObjectType(bitmap));
}
