// Page pictures for the curl: the template stretched over the page, the page's snapshot over it unscaled.
#include <gtest/gtest.h>

#include "PagePicture.h"
#include "PageTurnWindows.h"

using namespace pageturn_test;

namespace {

uint32_t At(Gdiplus::Bitmap* bitmap, int x, int y) {
    Gdiplus::Color c;
    bitmap->GetPixel(x, y, &c);
    return c.GetValue();
}

TEST(PagePicture, TemplateStretchedAndSnapshotUnscaledOverIt) {
    ASSERT_TRUE(EnsureGdiplus());
    // A template of two halves, left blue and right green, at a quarter of the page's size.
    auto templatePicture = SolidPicture(0xFF0000FF, 100, 75);
    {
        Gdiplus::Graphics g(templatePicture.get());
        Gdiplus::SolidBrush green(Gdiplus::Color(0xFF00FF00));
        g.FillRectangle(&green, 50, 0, 50, 75);
    }
    const struct {
        const char* name;
        int shotW, shotH;
        POINT inShot, outOfShot;
    } cases[] = {
        {"small snapshot", 120, 80, {119, 79}, {120, 80}},
        {"snapshot larger than the page", 900, 700, {399, 299}, {-1, -1}},
    };
    for (const auto& c : cases) {
        auto shot = SolidPicture(0xFFFF0000, c.shotW, c.shotH);
        auto page = MakePagePicture(templatePicture.get(), shot.get(), SIZE{kW, kH});
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(static_cast<UINT>(kW), page->GetWidth()) << c.name;
        EXPECT_EQ(static_cast<UINT>(kH), page->GetHeight()) << c.name;
        EXPECT_EQ(0xFFFF0000u, At(page.get(), 0, 0)) << c.name;
        EXPECT_EQ(0xFFFF0000u, At(page.get(), c.inShot.x, c.inShot.y)) << c.name;
        if (c.outOfShot.x >= 0) {
            EXPECT_EQ(0xFF0000FFu, At(page.get(), c.outOfShot.x, c.outOfShot.y)) << c.name;
            EXPECT_EQ(0xFF00FF00u, At(page.get(), 390, 290)) << c.name;  // the template's right half, stretched
            EXPECT_EQ(0xFF0000FFu, At(page.get(), 150, 290)) << c.name;
        }
    }
    // Without a snapshot: the template alone; without a template either: transparent.
    auto alone = MakePagePicture(templatePicture.get(), nullptr, SIZE{kW, kH});
    EXPECT_EQ(0xFF0000FFu, At(alone.get(), 10, 10));
    auto none = MakePagePicture(nullptr, nullptr, SIZE{kW, kH});
    EXPECT_EQ(0u, At(none.get(), 10, 10) >> 24);
    EXPECT_FALSE(MakePagePicture(templatePicture.get(), nullptr, SIZE{0, kH}));
}

TEST(PagePicture, CopyKeepsThePictureAtItsOwnSize) {
    ASSERT_TRUE(EnsureGdiplus());
    auto source = PatternPicture(kNextBase, true, 37, 21);
    auto copy = CopyPicture(source.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(37u, copy->GetWidth());
    EXPECT_EQ(21u, copy->GetHeight());
    for (const POINT p : {POINT{0, 0}, POINT{36, 20}, POINT{17, 9}})
        EXPECT_EQ(PatternColour(kNextBase, p.x, p.y, true), At(copy.get(), p.x, p.y));
    EXPECT_FALSE(CopyPicture(nullptr));
}

}  // namespace
