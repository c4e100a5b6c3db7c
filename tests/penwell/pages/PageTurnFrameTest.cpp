// Frames of the page curl read back from the overlay's surface: which picture shows where, the fading leaf,
// the overlay window itself, and 200 frames without a leak.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PageTurnWindows.h"

using namespace pageturn_test;

namespace {

// The next page's pixel at (x, y), possibly darkened by the fold's shade or the flap's shadow.
::testing::AssertionResult NextPageShaded(uint32_t got, int x, int y) {
    const uint32_t want = PatternColour(kNextBase, x, y, true);
    const auto within = [](uint32_t g, uint32_t w) { return g <= w && g * 10 >= w * 6; };
    if (Alpha(got) == 255 && within(Red(got), Red(want)) && within(Green(got), Green(want)) &&
        within(Blue(got), Blue(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << got << " is not next-page " << want << " shaded";
}

class PageTurnFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureGdiplus());
        ASSERT_TRUE(page_.get());
        ASSERT_TRUE(turn_.Init(page_.get()));
        GivePictures(&turn_);
    }

    // Overlay coordinates from page coordinates.
    POINT O(LONG x, LONG y) const { return turn_.ToOverlay({x, y}); }

    // When PENWELL_DUMP_FRAMES names a folder, the frame is written there as a PNG to look at.
    void Dump(const char* name) const {
        const char* folder = std::getenv("PENWELL_DUMP_FRAMES");
        if (!folder || !turn_.Surface()) return;
        const SIZE size = turn_.OverlaySize();
        Gdiplus::Bitmap out(size.cx, size.cy, PixelFormat32bppARGB);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) out.SetPixel(x, y, Gdiplus::Color(PixelAt(turn_.Surface(), x, y) | 0xFF000000));
        CLSID png{};
        if (GetEncoderClsid(L"image/png", &png) < 0) return;
        const std::string path = std::string(folder) + "\\" + name + ".png";
        out.Save(std::wstring(path.begin(), path.end()).c_str(), &png, nullptr);
    }

    PageWindow page_;
    CPageTurn turn_;
};

TEST_F(PageTurnFrame, BaseFrameShowsTheCurrentPageAtThePagesPlace) {
    turn_.DrawBase();
    ASSERT_TRUE(turn_.Surface());
    for (const POINT p : {POINT{0, 0}, POINT{123, 45}, POINT{399, 299}, POINT{200, 150}})
        EXPECT_EQ(PatternColour(kCurrentBase, p.x, p.y, false), FramePixel(turn_, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(0u, PixelAt(turn_.Surface(), 10, 10));            // the room left of the page
    EXPECT_EQ(0u, FramePixel(turn_, 200, -20));                  // above it
    EXPECT_EQ(0u, FramePixel(turn_, 200, kH + 20));              // below it
}

TEST_F(PageTurnFrame, BaseFrameNeedsANextPicture) {
    turn_.SetNextPicture(nullptr);
    turn_.DrawBase();
    EXPECT_FALSE(turn_.Surface());
}

// A press on the right edge dragged straight left to x 150: the fold at x 276 (the corner's travel
// halved), the flap over 152 ... 276, the page flat left of it.
TEST_F(PageTurnFrame, HorizontalDragShowsNextPageRevealedAndCurrentPageFlat) {
    ASSERT_TRUE(turn_.DrawFrame(O(399, 150), O(150, 150)));
    Dump("horizontal");
    EXPECT_EQ(255, turn_.Opacity());
    // Far enough from the flap that its drop shadow (64 pixels of blur) does not reach.
    for (const POINT p : {POINT{0, 0}, POINT{40, 150}, POINT{80, 299}})
        EXPECT_EQ(PatternColour(kCurrentBase, p.x, p.y, false), FramePixel(turn_, p.x, p.y)) << p.x << "," << p.y;
    for (const POINT p : {POINT{350, 0}, POINT{370, 150}, POINT{399, 299}})
        EXPECT_EQ(PatternColour(kNextBase, p.x, p.y, true), FramePixel(turn_, p.x, p.y)) << p.x << "," << p.y;
    // The flap shows the back of the leaf.
    for (const POINT p : {POINT{170, 20}, POINT{214, 150}, POINT{260, 280}})
        EXPECT_EQ(kBack, FramePixel(turn_, p.x, p.y)) << p.x << "," << p.y;
    // The flap's drop shadow darkens the page next to it, never beyond the shadow's reach.
    const uint32_t shaded = FramePixel(turn_, 140, 150), plain = PatternColour(kCurrentBase, 140, 150, false);
    EXPECT_EQ(255u, Alpha(shaded));
    EXPECT_LT(Red(shaded), Red(plain));
    EXPECT_EQ(0u, PixelAt(turn_.Surface(), 10, 10));
}

// The leaf's back is the template's right-hand strip as wide as the flap, mirrored: the page's
// right edge, carried to x 152, shows the template's right edge; the fold at 276 its column 276.
TEST_F(PageTurnFrame, BackOfTheLeafIsTheTemplatesRightStripMirrored) {
    turn_.SetBackPicture(PatternPicture(0xFF300000, true));
    ASSERT_TRUE(turn_.DrawFrame(O(399, 150), O(150, 150)));
    for (const POINT p : {POINT{152, 0}, POINT{160, 150}, POINT{214, 37}, POINT{275, 299}}) {
        const int column = 399 - (p.x - 152);
        EXPECT_EQ(PatternColour(0xFF300000, column, p.y, true), FramePixel(turn_, p.x, p.y)) << p.x << "," << p.y;
    }
}

// A corner taken at the top-right and pulled down to the left: the corner's triangle shows the next
// page, the far side of the page stays the current page, the fold's shade darkens the strip.
TEST_F(PageTurnFrame, CornerDragRevealsTheNextPageUnderTheCorner) {
    ASSERT_TRUE(turn_.DrawFrame(O(395, 1), O(250, 80)));
    Dump("corner");
    EXPECT_EQ(255, turn_.Opacity());
    EXPECT_TRUE(NextPageShaded(FramePixel(turn_, 398, 1), 398, 1));
    EXPECT_TRUE(NextPageShaded(FramePixel(turn_, 390, 2), 390, 2));
    EXPECT_EQ(PatternColour(kCurrentBase, 5, 295, false), FramePixel(turn_, 5, 295));
    EXPECT_EQ(PatternColour(kCurrentBase, 100, 250, false), FramePixel(turn_, 100, 250));
    // Somewhere on the flap the green back shows.
    bool back = false;
    for (int x = 200; x < kW && !back; x += 2)
        for (int y = 0; y < kH && !back; y += 2) back = FramePixel(turn_, x, y) == kBack;
    EXPECT_TRUE(back);
}

// Carried 1.4 page widths, the leaf has faded to half: where it lies over the empty room left of the
// page it is half transparent, and right of the fold the next page shows as it is.
TEST_F(PageTurnFrame, FarDragFadesTheLeaf) {
    turn_.SetCurrentPicture(SolidPicture(0xFFFF0000));
    turn_.SetNextPicture(SolidPicture(0xFF0000FF));
    ASSERT_TRUE(turn_.DrawFrame(O(395, 299), O(-155, 290)));
    Dump("faded");
    const BYTE opacity = turn_.Opacity();
    ASSERT_GT(opacity, 100);
    ASSERT_LT(opacity, 160);
    const uint32_t leaf = FramePixel(turn_, -100, 150);
    EXPECT_GE(Alpha(leaf), opacity - 2u) << std::hex << leaf;
    EXPECT_LT(Alpha(leaf), 230u) << std::hex << leaf;
    EXPECT_GT(Green(leaf), Red(leaf)) << std::hex << leaf;  // the green back, faded
    EXPECT_GT(Green(leaf), Blue(leaf)) << std::hex << leaf;
    EXPECT_EQ(0xFF0000FFu, FramePixel(turn_, 380, 150));
}

// Turned all the way over, nothing of the current page remains: the page shows the next page.
TEST_F(PageTurnFrame, FullyTurnedLeafLeavesTheNextPage) {
    ASSERT_TRUE(turn_.DrawFrame(O(400, 0), O(-400, 0)));
    Dump("over");
    EXPECT_EQ(0, turn_.Opacity());
    for (const POINT p : {POINT{0, 0}, POINT{200, 150}, POINT{399, 299}})
        EXPECT_EQ(PatternColour(kNextBase, p.x, p.y, true), FramePixel(turn_, p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(PageTurnFrame, NothingIsDrawnForAVerticalDragOrAPointerAtTheStart) {
    const struct {
        POINT start, current;
    } cases[] = {{{401, 100}, {401, 250}}, {{300, 299}, {300, 100}}, {{401, 150}, {401, 150}}, {{-900, 10}, {10, 10}}};
    for (const auto& c : cases) {
        CPageTurn turn;
        ASSERT_TRUE(turn.Init(page_.get()));
        GivePictures(&turn);
        EXPECT_FALSE(turn.DrawFrame(turn.ToOverlay(c.start), turn.ToOverlay(c.current))) << c.start.x << "," << c.start.y;
        EXPECT_FALSE(turn.Surface());
    }
}

// Folds of a pixel or two, at every corner: flap, shadow and back too narrow to draw are left out,
// the frame is drawn all the same and no object is left over.
TEST_F(PageTurnFrame, TinyFoldsAreDrawnWithoutTheirTooNarrowParts) {
    const DWORD gdi = GdiObjects();
    const struct {
        POINT start, current;
    } cases[] = {{{400, 0}, {399, 1}}, {{400, 300}, {399, 299}}, {{400, 0}, {398, 0}}, {{399, 1}, {397, 2}},
                 {{-400, 0}, {-399, 1}}, {{400, 150}, {399, 151}}};
    for (const auto& c : cases) {
        turn_.DrawFrame(O(c.start.x, c.start.y), O(c.current.x, c.current.y));
        if (!turn_.Surface()) continue;
        // Away from the corner the page is the current page, untouched.
        EXPECT_EQ(PatternColour(kCurrentBase, 100, 150, false), FramePixel(turn_, 100, 150)) << c.start.x;
    }
    EXPECT_EQ(gdi, GdiObjects());
}

TEST_F(PageTurnFrame, WithoutPicturesNothingIsDrawn) {
    CPageTurn turn;
    ASSERT_TRUE(turn.Init(page_.get()));
    EXPECT_FALSE(turn.DrawFrame(O(399, 150), O(150, 150)));
    turn.DrawBase();
    turn.Present();
    EXPECT_FALSE(turn.Surface());
    EXPECT_FALSE(turn.OverlayShown());
}

TEST_F(PageTurnFrame, OverlayIsALayeredClickThroughPopupOwnedByThePage) {
    HWND overlay = turn_.Overlay();
    ASSERT_TRUE(overlay);
    wchar_t name[32] = {};
    ::GetClassNameW(overlay, name, 32);
    EXPECT_STREQ(L"PageWnd", name);
    const LONG_PTR ex = ::GetWindowLongPtrW(overlay, GWL_EXSTYLE), style = ::GetWindowLongPtrW(overlay, GWL_STYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(page_.get(), ::GetWindow(overlay, GW_OWNER));
    EXPECT_FALSE(turn_.OverlayShown());
    // Init again (the page presented at a new place) keeps the one overlay.
    ASSERT_TRUE(turn_.Init(page_.get()));
    EXPECT_EQ(overlay, turn_.Overlay());
}

TEST_F(PageTurnFrame, PresentPutsTheOverlayOverThePageWithoutActivatingIt) {
    HWND active = ::GetActiveWindow();
    turn_.DrawDragFrame({399, 150}, {150, 150});
    ASSERT_TRUE(turn_.OverlayShown());
    RECT r{};
    ASSERT_TRUE(::GetWindowRect(turn_.Overlay(), &r));
    // Right edge on the page's right edge, the page centred vertically.
    EXPECT_EQ(kWindowAt.x + kW, r.right);
    EXPECT_EQ(kWindowAt.x + kW - 2 * kW, r.left);
    EXPECT_EQ(kWindowAt.y - turn_.PageTop(), r.top);
    EXPECT_EQ(turn_.OverlaySize().cy, r.bottom - r.top);
    EXPECT_EQ(active, ::GetActiveWindow());
    EXPECT_NE(turn_.Overlay(), ::GetForegroundWindow());
    EXPECT_NE(turn_.Overlay(), ::GetActiveWindow());
    turn_.HideOverlay();
    EXPECT_FALSE(turn_.OverlayShown());
}

// Frames after the first are put on the screen only where they or the frame before drew: what either
// changed shows the new frame.
TEST_F(PageTurnFrame, EachPresentedFrameShowsWhollyOnTheScreen) {
    // The screen's pixels (this test runs alone, so that no other window covers the page).
    raii::WindowDc screen(nullptr);
    auto onScreen = [&](int x, int y) {
        const COLORREF c = ::GetPixel(screen.get(), kWindowAt.x + x, kWindowAt.y + y);
        return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
    };
    turn_.DrawDragFrame({399, 150}, {150, 150});  // the leaf's back over 152 ... 276
    ASSERT_TRUE(turn_.OverlayShown());
    PumpFor(50);
    EXPECT_EQ(kBack, onScreen(200, 150));
    turn_.DrawDragFrame({399, 150}, {350, 150});  // a narrow flap at the right edge
    PumpFor(50);
    EXPECT_EQ(PatternColour(kCurrentBase, 200, 150, false), onScreen(200, 150));
    EXPECT_EQ(PatternColour(kCurrentBase, 20, 20, false), onScreen(20, 20));
    turn_.DrawDragFrame({395, 299}, {-155, 290});  // the leaf out over the room left of the page
    PumpFor(50);
    EXPECT_NE(0xFF000000u, onScreen(-100, 150));
    turn_.DrawDragFrame({395, 1}, {250, 80});  // a corner: the next page under it, the room empty again
    PumpFor(50);
    EXPECT_EQ(0xFF000000u, onScreen(-100, 150));  // transparent: black on this screen without a compositor
    EXPECT_EQ(PatternColour(kCurrentBase, 200, 150, false), onScreen(200, 150));
    EXPECT_TRUE(NextPageShaded(onScreen(398, 1), 398, 1));
    turn_.HideOverlay();
    turn_.DrawDragFrame({399, 150}, {150, 150});  // shown again: whole
    PumpFor(50);
    EXPECT_EQ(kBack, onScreen(200, 150));
    EXPECT_EQ(PatternColour(kNextBase, 390, 10, true), onScreen(390, 10));
}

// The frame of a drag that cannot be drawn presents what stands: here the page without a curl.
TEST_F(PageTurnFrame, DragFrameThatCannotBeDrawnPresentsTheBase) {
    turn_.DrawDragFrame({400, 100}, {400, 250});
    ASSERT_TRUE(turn_.OverlayShown());
    EXPECT_EQ(PatternColour(kCurrentBase, 200, 150, false), FramePixel(turn_, 200, 150));
}

// Animation frames: the leaf falls back while opaque, turns over once faded.
TEST_F(PageTurnFrame, AnimationEndsOnTheCornerOrOnTheMirroredCorner) {
    turn_.AnimateFrame(1000, 1000, {399, 150}, {250, 150});  // opaque: falls back flat
    EXPECT_EQ(PatternColour(kCurrentBase, 390, 150, false), FramePixel(turn_, 390, 150));
    ASSERT_TRUE(turn_.DrawFrame(O(399, 150), O(-300, 150)));
    ASSERT_LT(turn_.Opacity(), 235);
    turn_.AnimateFrame(1000, 1000, {399, 150}, {-300, 150});  // faded: turned over
    EXPECT_EQ(PatternColour(kNextBase, 200, 150, true), FramePixel(turn_, 200, 150));
}

TEST_F(PageTurnFrame, FollowFrameLiftsTheCornerTowardsThePointer) {
    const POINT half = turn_.FollowFrame(250, 500, std::nullopt, {360, 40});
    Dump("follow");
    EXPECT_EQ(380, half.x);  // halfway from the corner (400, 0)
    EXPECT_EQ(20, half.y);
    EXPECT_TRUE(NextPageShaded(FramePixel(turn_, 399, 0), 399, 0));
    const POINT there = turn_.FollowFrame(500, 500, half, {360, 40});
    EXPECT_EQ(360, there.x);
    EXPECT_EQ(40, there.y);
}

// 200 frames of every kind: no GDI object and no picture outlives its frame.
TEST_F(PageTurnFrame, TwoHundredFramesKeepGdiObjectsAndPrivateBytesFlat) {
    auto frame = [this](int i) {
        switch (i % 4) {
            case 0: turn_.DrawDragFrame({395, 299}, {380 - 3 * (i % 150), 290 - (i % 100)}); break;
            case 1: turn_.DrawDragFrame({399, 150}, {390 - 4 * (i % 180), 150}); break;
            case 2: turn_.AnimateFrame((i * 37) % 1000 + 1, 1000, {395, 1}, {100, 120}); break;
            default: turn_.FollowFrame(i % 500, 500, POINT{370, 30}, {350, 50}); turn_.Present(); break;
        }
    };
    for (int i = 0; i < 12; ++i) frame(i);
    const DWORD gdi = GdiObjects();
    const SIZE_T bytes = PrivateBytes();
    {
        std::vector<char> probe(32u << 20, 1);  // the measure sees what a leak would hold
        ASSERT_GE(PrivateBytes(), bytes + (32u << 20));
    }
    for (int i = 12; i < 212; ++i) frame(i);
    EXPECT_EQ(gdi, GdiObjects());
    // One surface of this overlay is 2.2 MB: a leak of one a frame would add 440 MB.
    const SIZE_T after = PrivateBytes();
    ASSERT_GT(bytes, 0u);
    EXPECT_LT(after, bytes + 16u * 1024 * 1024) << bytes << " -> " << after;
}

}  // namespace
