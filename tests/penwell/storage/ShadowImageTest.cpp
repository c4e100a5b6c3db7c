// Shadow images, the Gaussian alpha blur, rounded-rectangle paths and straight-alpha bitmap copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BitmapFromDc.h"
#include "GdiplusUtils.h"
#include "Pixels.h"
#include "Raii.h"
#include "ShadowImage.h"
#include "Surface.h"

namespace {

// A transparent surface with an opaque block at `block`.
raii::SurfaceDc SourceWithBlock(int w, int h, RECT block, BYTE alpha = 255) {
    void* bits = nullptr;
    raii::SurfaceDc dc(CreateSurfaceDC(nullptr, w, h, &bits));
    BYTE* p = static_cast<BYTE*>(bits);
    for (int y = block.top; y < block.bottom; ++y)
        for (int x = block.left; x < block.right; ++x) {
            // Rows are stored bottom-up, so row y from the top lies at h - 1 - y: with h = 50, y =
            // 10 is memory row 39. Each pixel takes 4 bytes in the order blue, green, red, alpha.
            BYTE* q = p + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            q[0] = 0; q[1] = 0; q[2] = alpha; q[3] = alpha;  // premultiplied red
        }
    return dc;
}

// One result of MakeShadow: the surface it owns, the rectangle reported for it and whether the
// call succeeded.
struct Shadow {
    raii::SurfaceDc dc;
    RECT rect = {};
    bool ok = false;
};

Shadow MakeShadow(HDC source, RECT area, int radius, DWORD argb) {
    Shadow s;
    // The image function hands back a raw handle, which is passed to the owning wrapper straight
    // after the call so that it is released with the Shadow.
    HDC dc = nullptr;
    s.ok = MakeShadowImage(area.right - area.left, area.bottom - area.top, nullptr, source, area.left, area.top,
                           radius, &dc, &s.rect, argb);
    s.dc.reset(dc);
    return s;
}

}  // namespace

TEST(ShadowImageTest, GrowsTheAreaByTheRadiusOnEverySide) {
    raii::SurfaceDc source = SourceWithBlock(60, 50, {10, 10, 50, 40});
    Shadow s = MakeShadow(source.get(), {10, 10, 50, 40}, 7, 0xFF000000);
    ASSERT_TRUE(s.ok);
    // The area 10..50 by 10..40 grows by 7 on each side: 10 - 7 = 3, 50 + 7 = 57 and 40 + 7 = 47.
    EXPECT_EQ(3, s.rect.left);
    EXPECT_EQ(3, s.rect.top);
    EXPECT_EQ(57, s.rect.right);
    EXPECT_EQ(47, s.rect.bottom);
    int w = 0, h = 0;
    ASSERT_TRUE(SurfaceBits(s.dc.get(), &w, &h));
    EXPECT_EQ(54, w);  // 14 wider and higher than the area
    EXPECT_EQ(44, h);
}

TEST(ShadowImageTest, AlphaIsFullInsideAndFadesSymmetricallyOutside) {
    raii::SurfaceDc source = SourceWithBlock(60, 50, {10, 10, 50, 40});
    Shadow s = MakeShadow(source.get(), {10, 10, 50, 40}, 7, 0xFF000000);
    ASSERT_TRUE(s.ok);
    const int w = 54, h = 44, midY = 22, midX = 27;
    EXPECT_EQ(0xFF000000u, PixelAt(s.dc.get(), midX, midY));
    // The area's own pixels sit 7 in from the corner: its edge is half covered.
    const uint32_t edge = Alpha(PixelAt(s.dc.get(), 7, midY));
    EXPECT_GT(edge, 64u);
    EXPECT_LT(edge, 255u);
    // The corner is 7 pixels outside the area in both directions, so both passes fade it; a small
    // remainder is allowed.
    EXPECT_LT(Alpha(PixelAt(s.dc.get(), 0, 0)), 8u);
    for (int x = 0; x < w; ++x) {
        // Column x is compared with its mirror, 0 with 53, 1 with 52 and so on.
        EXPECT_EQ(Alpha(PixelAt(s.dc.get(), x, midY)), Alpha(PixelAt(s.dc.get(), w - 1 - x, midY))) << x;
        // Only the left half is checked for rising alpha; the symmetry above covers the right
        // half.
        if (x > 0 && x <= midX) {
            EXPECT_LE(Alpha(PixelAt(s.dc.get(), x - 1, midY)), Alpha(PixelAt(s.dc.get(), x, midY))) << x;
        }
    }
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(Alpha(PixelAt(s.dc.get(), midX, y)), Alpha(PixelAt(s.dc.get(), midX, h - 1 - y))) << y;
}

TEST(ShadowImageTest, ColourAlphaCapsTheShadowAndColoursArePremultiplied) {
    raii::SurfaceDc source = SourceWithBlock(60, 50, {10, 10, 50, 40});
    Shadow s = MakeShadow(source.get(), {10, 10, 50, 40}, 5, 0x80FF8040);
    ASSERT_TRUE(s.ok);
    // The centre of the 50 x 40 image, further from every edge than the blur reaches, so it has
    // the colour's full alpha.
    EXPECT_EQ(0x80u, Alpha(PixelAt(s.dc.get(), 25, 20)));
    int w = 0, h = 0;
    ASSERT_TRUE(SurfaceBits(s.dc.get(), &w, &h));
    int partial = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = PixelAt(s.dc.get(), x, y), a = Alpha(p);
            ASSERT_LE(a, 0x80u);
            // Adding 127 before dividing by 255 rounds to the nearest value. At alpha 0x80 red
            // gives 128, green 16511 / 255 = 64 and blue 8319 / 255 = 32.
            ASSERT_EQ((0xFF * a + 127) / 255, Red(p)) << x << "," << y;
            ASSERT_EQ((0x80 * a + 127) / 255, Green(p)) << x << "," << y;
            ASSERT_EQ((0x40 * a + 127) / 255, Blue(p)) << x << "," << y;
            if (a > 0 && a < 0x80) ++partial;
        }
    // Makes sure the loop met faded pixels too; with only empty and full ones the premultiplying
    // would be barely tested.
    EXPECT_GT(partial, 0);
}

TEST(ShadowImageTest, TransparentAreaGivesNoShadow) {
    // An empty block writes no pixel, so the source stays fully transparent.
    raii::SurfaceDc source = SourceWithBlock(30, 30, {0, 0, 0, 0});
    Shadow s = MakeShadow(source.get(), {5, 5, 25, 25}, 4, 0xFF000000);
    // Nothing to cast a shadow is still a success: the caller gets an image of the grown size, 20
    // + 2 x 4 = 28, filled with zeros.
    ASSERT_TRUE(s.ok);
    int w = 0, h = 0;
    const BYTE* bits = SurfaceBits(s.dc.get(), &w, &h);
    ASSERT_EQ(28, w);
    for (int i = 0; i < w * h * 4; ++i) ASSERT_EQ(0, bits[i]) << i;
}

TEST(ShadowImageTest, RadiusZeroGivesTheCappedShapeUnblurred) {
    raii::SurfaceDc source = SourceWithBlock(20, 20, {5, 5, 15, 15});
    // The area is the whole source and a zero radius adds no margin, so image and source
    // coordinates are the same below.
    Shadow s = MakeShadow(source.get(), {0, 0, 20, 20}, 0, 0xC0000000);
    ASSERT_TRUE(s.ok);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            ASSERT_EQ(inside ? 0xC0000000u : 0u, PixelAt(s.dc.get(), x, y)) << x << "," << y;
        }
}

TEST(ShadowImageTest, SizesBelowOneGiveNothing) {
    raii::SurfaceDc source = SourceWithBlock(10, 10, {0, 0, 10, 10});
    // Starts as a non-null dummy so that the check below proves a failed call sets the handle to
    // null.
    HDC dc = reinterpret_cast<HDC>(1);
    RECT rect;
    EXPECT_FALSE(MakeShadowImage(0, 5, nullptr, source.get(), 0, 0, 3, &dc, &rect, 0xFF000000));
    EXPECT_EQ(nullptr, dc);
    EXPECT_FALSE(MakeShadowImage(5, -1, nullptr, source.get(), 0, 0, 3, &dc, &rect, 0xFF000000));
}

TEST(BlurTest, KernelReachesOnePastTheRadius) {
    for (int r = 1; r <= 64; ++r) {
        const blur_detail::Kernel k = blur_detail::MakeKernel(r);
        // Weights are stored for one side only, from the centre outwards, so half = r + 1 means 2
        // x (r + 1) + 1 taps: 17 for radius 7.
        ASSERT_EQ(r + 1, k.half) << r;
        ASSERT_EQ(255, k.weights[0]);
        // The centre counts once and the other weights twice, for left and right. The divisor must
        // equal this total, or a flat area would become lighter or darker.
        int sum = k.weights[0];
        for (int i = 1; i <= k.half; ++i) {
            ASSERT_LE(k.weights[i], k.weights[i - 1]) << r << " " << i;
            sum += 2 * k.weights[i];
        }
        ASSERT_EQ(sum, k.divisor);
        ASSERT_LE(k.weights[k.half], 1) << r;  // 1/255 of the centre at r + 1
    }
}

TEST(BlurTest, RadiusZeroLeavesThePlaneUnchanged) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<BYTE> plane(37 * 23);
    for (auto& v : plane) v = static_cast<BYTE>(random());
    const std::vector<BYTE> before = plane;
    // The horizontal radius comes before the vertical one, but the height comes before the width:
    // this plane is 37 wide and 23 high.
    BlurAlphaPlane(plane.data(), 0, 0, 23, 37);
    EXPECT_EQ(before, plane);
}

TEST(BlurTest, ConstantPlaneStaysConstant) {
    // The border pixels are checked as well: counting the outside of the plane as zero would
    // darken them. The values 0 and 255 cover both ends of the byte range.
    for (BYTE value : {BYTE(0), BYTE(1), BYTE(128), BYTE(255)}) {
        std::vector<BYTE> plane(40 * 30, value);
        BlurAlphaPlane(plane.data(), 6, 3, 30, 40);
        for (BYTE v : plane) ASSERT_EQ(value, v);
    }
}

TEST(BlurTest, OnlyTheGivenDirectionsAreBlurred) {
    // A single bright column blurred horizontally spreads sideways, vertically not at all.
    const int w = 31, h = 9;
    std::vector<BYTE> plane(w * h, 0);
    for (int y = 0; y < h; ++y) plane[y * w + 15] = 255;
    // Blurring a column along its own length averages equal values, so the vertical pass must
    // change nothing.
    std::vector<BYTE> vertical = plane;
    BlurAlphaPlane(vertical.data(), 0, 4, h, w);
    EXPECT_EQ(plane, vertical);
    BlurAlphaPlane(plane.data(), 4, 0, h, w);
    for (int y = 0; y < h; ++y) {
        EXPECT_GT(plane[y * w + 14], 0);
        EXPECT_EQ(plane[y * w + 14], plane[y * w + 16]);
        EXPECT_LT(plane[y * w + 14], plane[y * w + 15]);
        // Radius 4 reaches 5 columns, so from column 15 the light can get to column 10 but not to
        // column 9.
        EXPECT_EQ(0, plane[y * w + 15 - 6]);  // beyond the kernel's reach of 5
    }
}

TEST(BlurTest, RunByRunEqualsTapByTap) {
    using namespace blur_detail;
    std::mt19937 random(42);
    for (int radius : {1, 2, 3, 7, 14, 64}) {
        const Kernel k = MakeKernel(radius);
        for (int trial = 0; trial < 40; ++trial) {
            // Lengths from 1 to 300 include lines shorter than the kernel, which has 131 taps at
            // radius 64, so both ends of a line can fall inside one window.
            const int n = 1 + static_cast<int>(random() % 300);
            std::vector<BYTE> line(n);
            // Runs of random lengths; some trials fully random, some mostly constant.
            for (int i = 0; i < n;) {
                const int len = trial % 4 == 0 ? 1 : 1 + static_cast<int>(random() % 40);
                // About a third of the runs are zero, like the empty surroundings of a shadow.
                const BYTE v = random() % 3 == 0 ? 0 : static_cast<BYTE>(random());
                for (int j = 0; j < len && i < n; ++j) line[i++] = v;
            }
            // BlurLine works in place, so each mode needs its own copy of the same input.
            std::vector<BYTE> taps = line, runs = line;
            BlurLine(taps.data(), n, 1, k, LineMode::TapByTap);
            BlurLine(runs.data(), n, 1, k, LineMode::RunByRun);
            ASSERT_EQ(taps, runs) << "radius " << radius << " trial " << trial;
        }
    }
}

// Lines of every kind a shadow has: random noise, long runs, smooth ramps and edges.
std::vector<BYTE> SampleLine(std::mt19937& random, int n, int kind) {
    // Kind 0 gives noise, 1 gives runs and any other value gives ramps. Each round draws a length
    // of at least 1, so the loops always advance, and the checks on i stop the last piece at the
    // end of the line.
    std::vector<BYTE> line(n);
    for (int i = 0; i < n;) {
        if (kind == 0) {
            line[i++] = static_cast<BYTE>(random());
        } else if (kind == 1) {
            const int len = 1 + static_cast<int>(random() % 60);
            const BYTE v = random() % 3 == 0 ? 0 : static_cast<BYTE>(random());
            for (int j = 0; j < len && i < n; ++j) line[i++] = v;
        } else {
            // A ramp of random length and slope, then a flat stretch.
            const int len = 1 + static_cast<int>(random() % 150);
            const int from = static_cast<int>(random() % 256), to = static_cast<int>(random() % 256);
            // The ramp stops one step short of its target: from 0 to 100 in 4 steps gives 0, 25,
            // 50, 75. The flat stretch then holds 100, unless its random length is 0.
            for (int j = 0; j < len && i < n; ++j) line[i++] = static_cast<BYTE>(from + (to - from) * j / len);
            const int flat = static_cast<int>(random() % 200);
            for (int j = 0; j < flat && i < n; ++j) line[i++] = static_cast<BYTE>(to);
        }
    }
    return line;
}

TEST(BlurTest, MixedEqualsTapByTap) {
    using namespace blur_detail;
    std::mt19937 random(1234);
    for (int radius : {1, 2, 3, 7, 14, 64}) {
        const Kernel k = MakeKernel(radius);
        for (int trial = 0; trial < 60; ++trial) {
            const int n = 1 + static_cast<int>(random() % 1500);
            // trial % 3 deals out the three kinds evenly, 20 lines of each per radius.
            const std::vector<BYTE> line = SampleLine(random, n, trial % 3);
            std::vector<BYTE> taps = line, mixed = line, automatic = line;
            BlurLine(taps.data(), n, 1, k, LineMode::TapByTap);
            BlurLine(mixed.data(), n, 1, k, LineMode::Mixed);
            // Whatever way Automatic chooses for a line, the choice may affect only speed, so the
            // bytes must equal the plain tap-by-tap result.
            BlurLine(automatic.data(), n, 1, k, LineMode::Automatic);
            ASSERT_EQ(taps, mixed) << "radius " << radius << " trial " << trial;
            ASSERT_EQ(taps, automatic) << "radius " << radius << " trial " << trial;
        }
    }
}

// The whole plane as the blur's own definition gives it: every column, then every row, tap by tap.
TEST(BlurTest, PlaneEqualsTheTapByTapDefinition) {
    using namespace blur_detail;
    const int w = 420, h = 300;
    std::vector<BYTE> flap(w * h, 0), noise(w * h);
    // The left edge moves right by one pixel every 3 rows and the right edge moves left by one
    // every 2: row 20 is filled from 36 to 389, row 279 from 123 to 260.
    for (int y = 20; y < h - 20; ++y)
        for (int x = 30 + y / 3; x < w - 20 - y / 2; ++x) flap[y * w + x] = 200;  // two slanted edges
    std::mt19937 random(99);
    // About three quarters of the pixels stay zero, so empty stretches and isolated values
    // alternate.
    for (auto& v : noise) v = random() % 4 == 0 ? static_cast<BYTE>(random()) : 0;
    for (const std::vector<BYTE>* source : {&flap, &noise})
        for (const auto radii : {std::pair<int, int>{64, 64}, {5, 0}, {0, 9}, {3, 17}}) {
            std::vector<BYTE> fast = *source, reference = *source;
            BlurAlphaPlane(fast.data(), radii.first, radii.second, h, w);
            // A zero radius means that the pass does not run at all, so no kernel is made for it.
            if (radii.second > 0) {
                const Kernel k = MakeKernel(radii.second);
                // A column is a line of h values that lie w bytes apart, starting at x in the top
                // row. Columns must come first here: each pass rounds to bytes, so the opposite
                // order could give different values.
                for (int x = 0; x < w; ++x) BlurLine(reference.data() + x, h, w, k, LineMode::TapByTap);
            }
            if (radii.first > 0) {
                const Kernel k = MakeKernel(radii.first);
                // Rows read the output of the column pass, not the source, because both passes
                // work on the same buffer.
                for (int y = 0; y < h; ++y) BlurLine(reference.data() + y * w, w, 1, k, LineMode::TapByTap);
            }
            ASSERT_EQ(reference, fast) << radii.first << " " << radii.second;
        }
}

TEST(RoundRectPathTest, OutlineFillsTheBoxButNotItsCorners) {
    // GDI+ has to be started before the path object below is constructed.
    ASSERT_TRUE(EnsureGdiplus());
    Gdiplus::GraphicsPath path;
    AddRoundRectPath(&path, 40, 20, 6, 6);
    EXPECT_EQ(Gdiplus::Ok, path.GetLastStatus());
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    EXPECT_NEAR(0.0, bounds.X, 0.5);
    EXPECT_NEAR(0.0, bounds.Y, 0.5);
    EXPECT_NEAR(40.0, bounds.Width, 0.5);
    EXPECT_NEAR(20.0, bounds.Height, 0.5);
    // One pixel larger than the 40 x 20 outline in both directions, so its right and bottom edges
    // are not clipped.
    raii::SurfaceDc dc(CreateSurfaceDC(nullptr, 41, 21));
    {
        // The inner scope destroys the Graphics object before the pixels are read, so no drawing
        // is still pending.
        Gdiplus::Graphics g(dc.get());
        Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF00FF00)};
        g.FillPath(&brush, &path);
    }
    EXPECT_EQ(0xFF00FF00u, PixelAt(dc.get(), 20, 10));
    // One pixel in from the middle of the top side, as the next check is for the left side: the
    // straight parts must reach the box edge.
    EXPECT_EQ(0xFF00FF00u, PixelAt(dc.get(), 20, 1));
    EXPECT_EQ(0xFF00FF00u, PixelAt(dc.get(), 1, 10));
    for (const POINT p : {POINT{0, 0}, POINT{39, 0}, POINT{0, 19}, POINT{39, 19}})
        EXPECT_EQ(0u, PixelAt(dc.get(), p.x, p.y)) << p.x << "," << p.y;
}

TEST(BitmapFromDcTest, CopiesTopRowFirstWithStraightAlpha) {
    void* bits = nullptr;
    raii::SurfaceDc dc(CreateSurfaceDC(nullptr, 3, 2, &bits));
    BYTE* p = static_cast<BYTE*>(bits);
    // Bottom-up: the second row in memory is the top row.
    const BYTE top[3][4] = {{0, 0, 64, 128}, {0, 255, 0, 255}, {9, 9, 9, 0}};
    // Bytes are blue, green, red, alpha and already premultiplied. The pixel 1, 2, 3, 4 becomes 1
    // x 255 / 4 = 63, 2 x 255 / 4 = 127 and 3 x 255 / 4 = 191 with fractions dropped, which is
    // 0x04BF7F3F.
    const BYTE bottom[3][4] = {{255, 0, 0, 255}, {1, 2, 3, 4}, {0, 0, 0, 0}};
    // A row is 3 pixels x 4 bytes = 12 bytes, so offset 12 is the second row in memory.
    std::memcpy(p + 12, top, 12);
    std::memcpy(p, bottom, 12);
    std::unique_ptr<Gdiplus::Bitmap> bitmap(CreateBitmapFromDC(nullptr, dc.get(), 3, 2));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Gdiplus::Ok, bitmap->GetLastStatus());
    const struct { int x, y; uint32_t want; } cases[] = {
        {0, 0, 0x807F0000},  // red 64 at alpha 128: 64 x 255 / 128 = 127
        {1, 0, 0xFF00FF00},
        {2, 0, 0x00000000},  // alpha 0: no colour
        {0, 1, 0xFF0000FF},
        {1, 1, 0x04BF7F3F},  // 3, 2, 1 at alpha 4
        {2, 1, 0x00000000},
    };
    for (const auto& c : cases) {
        Gdiplus::Color colour;
        ASSERT_EQ(Gdiplus::Ok, bitmap->GetPixel(c.x, c.y, &colour));
        EXPECT_EQ(c.want, static_cast<uint32_t>(colour.GetValue())) << c.x << "," << c.y;
    }
    // An empty width gives a null pointer, not an empty bitmap.
    EXPECT_EQ(nullptr, CreateBitmapFromDC(nullptr, dc.get(), 0, 2));
}
