// Edge hiding on real windows: docking against the screen's and a parent's edges, hiding into the strip
// once the mouse has left, the strip's squeezed picture, bringing the window back on hover, and undocking.
#include <gtest/gtest.h>
#include <windows.h>

#include "BehaviourTestWindows.h"
#include "CursorLock.h"
#include "Raii.h"
#include "SurfaceFixture.h"
#include "TSubBB.h"
#include "TSubHdc.h"
#include "VantleApi.h"
#include "WindowUtils.h"

using namespace behaviourtest;

namespace {

// Each test docks a real window against a screen or parent edge and checks the edge-hiding
// object's dockEdge, the window rectangles and the strip that replaces the hidden window. The
// fixture builds the window, attaches the object and parks the real cursor off it, since a cursor
// over the window keeps it shown. Hiding is delayed, so tests pump messages until the window
// disappears and only then look at the strip.
const DWORD kBlue = 0xFF3366CC, kRed = 0xFFCC3333;

RECT ScreenArea() {
    RECT a = {};
    TGetScreenArea(&a);
    return a;
}

class EdgeHide : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.held());
        a_ = ScreenArea();
        // Without this, a cursor left over the docking spot could keep a window from hiding.
        CursorAway();
    }
    // A point that no test window covers.
    void CursorAway() { ::SetCursorPos(a_.left + 640, a_.bottom - 5); }
    // A composed top-level window with edge hiding, blue with a red right half.
    HWND Docked(RECT r) {
        // The child gets client coordinates: for a 200 wide window it covers x 100 to 200. It
        // needs no owner of its own, because destroying the parent destroys it.
        w_.reset(Make(nullptr, r, kBlue));
        const int width = r.right - r.left, height = r.bottom - r.top;
        Make(w_.get(), {width / 2, 0, width, height}, kRed);
        TSubWndAddType(w_.get(), SUB_HDC | SUB_BB);
        bb_ = FindTSubBB(w_.get());
        return w_.get();
    }
    // Null both before an object is attached and while the object has no strip window.
    HWND Strip() const { return bb_ ? bb_->strip.GetSafeHwnd() : nullptr; }
    // Dispatches messages while it waits, and returns false if the window is still visible after
    // `ms`.
    bool WaitHidden(DWORD ms = 3000) {
        HWND w = w_.get();
        return PumpUntil([w] { return !::IsWindowVisible(w); }, ms);
    }

    // Declared first and so destroyed last: the cursor stays reserved until the window is gone.
    CursorLock lock_;
    RECT a_ = {};
    raii::Window w_;
    // Not owned; each Docked call looks it up again for its new window.
    TSubBB* bb_ = nullptr;
};

TEST_F(EdgeHide, DockingPushesTheWindowBackInsideTheScreen) {
    struct Case {
        const char* name;
        POINT at;        // top-left corner of a 200 x 150 window
        int edge;
        POINT expected;  // its top-left corner once checked
    };
    // r and b are top-left positions too: at x = r the 200 wide window ends exactly at the
    // screen's right edge.
    const LONG l = a_.left, t = a_.top, r = a_.right - 200, b = a_.bottom - 150;
    const Case cases[] = {
        {"partly past the left edge", {l - 30, 300}, HTLEFT, {l, 300}},
        {"partly past the top edge", {300, t - 20}, HTTOP, {300, t}},
        {"partly past the right edge", {r + 30, 300}, HTRIGHT, {r, 300}},
        {"partly past the bottom edge", {300, b + 20}, HTBOTTOM, {300, b}},
        {"touching the left edge", {l, 300}, HTLEFT, {l, 300}},
        {"past the top-left corner: the top wins", {l - 10, t - 10}, HTTOP, {l, t}},
        {"free", {300, 300}, 0, {300, 300}},
    };
    for (const Case& c : cases) {
        // Docking has to work both when the object is attached to a window already at the edge and
        // when an attached window moves there.
        for (bool byMove : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (byMove ? ", moved there" : ", attached there"));
            if (byMove) {
                Docked({300, 300, 500, 450});
                // Starts free, so an edge found later can only come from the move.
                ASSERT_EQ(bb_->dockEdge, 0);
                ::MoveWindow(w_.get(), c.at.x, c.at.y, 200, 150, FALSE);
            } else {
                Docked({c.at.x, c.at.y, c.at.x + 200, c.at.y + 150});
            }
            ASSERT_NE(bb_, nullptr);
            EXPECT_EQ(bb_->dockEdge, c.edge);
            EXPECT_EQ(WindowRect(w_.get()), (RECT{c.expected.x, c.expected.y, c.expected.x + 200, c.expected.y + 150}));
            EXPECT_TRUE(::IsWindowVisible(w_.get()));
        }
    }
}

TEST_F(EdgeHide, ChildDocksInItsParentsCoordinates) {
    struct Case {
        const char* name;
        RECT at, expected;  // in the parent's client coordinates
        int edge;
    };
    // The borderless parent has a 400 x 300 client area, so "right", ending at 450, is 50 too far
    // and shifts from x 250 to 200.
    const Case cases[] = {
        {"left", {-30, 50, 170, 150}, {0, 50, 200, 150}, HTLEFT},
        {"right", {250, 50, 450, 150}, {200, 50, 400, 150}, HTRIGHT},
        {"bottom", {100, 250, 300, 350}, {100, 200, 300, 300}, HTBOTTOM},
        {"free", {100, 50, 300, 150}, {100, 50, 300, 150}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raii::Window parent(Make(nullptr, {200, 200, 600, 500}));
        HWND child = Make(parent.get(), c.at);
        TSubWndAddType(child, SUB_BB);
        ASSERT_NE(FindTSubBB(child), nullptr);
        EXPECT_EQ(FindTSubBB(child)->dockEdge, c.edge);
        EXPECT_EQ(RectInParent(child), c.expected);
    }
}

TEST_F(EdgeHide, HidesIntoAStripWithItsPictureOnceTheMouseHasLeft) {
    HWND w = Docked({a_.left - 30, 300, a_.left + 170, 450});
    ASSERT_EQ(bb_->dockEdge, HTLEFT);
    Pump(300);
    EXPECT_TRUE(::IsWindowVisible(w));  // not before the delay
    ASSERT_TRUE(WaitHidden());
    HWND strip = Strip();
    ASSERT_TRUE(::IsWindow(strip));
    EXPECT_TRUE(::IsWindowVisible(strip));
    wchar_t name[32] = {};
    ::GetClassNameW(strip, name, 32);
    EXPECT_STREQ(name, L"TWndBB");
    const LONG ex = ::GetWindowLongW(strip, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // The strip lies on the docked edge, 11 pixels thick, and keeps the window's full height.
    EXPECT_EQ(WindowRect(strip), (RECT{a_.left, 300, a_.left + 11, 450}));
    EXPECT_EQ(bb_->strip.target, w);
    // The strip shows the whole window squeezed to its size: blue on the left, the red child on the right.
    Surface picture(11, 150);
    TPaintSelfHDC(strip, picture.get(), RECT{});
    // Squeezing 200 columns into 11 puts the colour seam near x 5.5, so columns 1 and 9 lie well
    // clear of it.
    EXPECT_EQ(painttest::Pixel(picture.get(), 1, 75), kBlue);
    EXPECT_EQ(painttest::Pixel(picture.get(), 9, 75), kRed);
}

TEST_F(EdgeHide, StripsAlongEachEdge) {
    struct Case {
        const char* name;
        RECT at;
        // For the 200 x 150 window, the right strip starts at 200 - 11 = 189 and the bottom one at
        // 150 - 11 = 139.
        RECT strip;  // relative to the window's rectangle once docked
    };
    const Case cases[] = {
        {"top", {300, a_.top - 20, 500, a_.top + 130}, {0, 0, 200, 11}},
        {"right", {a_.right - 150, 300, a_.right + 50, 450}, {189, 0, 200, 150}},
        {"bottom", {300, a_.bottom - 100, 500, a_.bottom + 50}, {0, 139, 200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Docked(c.at);
        const RECT docked = WindowRect(w);
        ASSERT_TRUE(WaitHidden());
        RECT want = c.strip;
        ::OffsetRect(&want, docked.left, docked.top);
        EXPECT_EQ(WindowRect(Strip()), want);
    }
}

TEST_F(EdgeHide, MouseOverTheWindowKeepsItShown) {
    HWND w = Docked({a_.left - 30, 300, a_.left + 170, 450});
    ::SetCursorPos(a_.left + 100, 375);
    Pump(1200);
    EXPECT_TRUE(::IsWindowVisible(w));
    // The cursor moves off first, then the leave message is sent by hand, so the test doesn't
    // depend on the system delivering it.
    CursorAway();
    ::SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(WaitHidden());
}

TEST_F(EdgeHide, HoverOnTheStripBringsTheWindowBackAndItHidesAgainLater) {
    HWND w = Docked({a_.left - 30, 300, a_.left + 170, 450});
    ASSERT_TRUE(WaitHidden());
    HWND strip = Strip();
    ::SendMessageW(strip, WM_MOUSEHOVER, 0, 0);
    // SendMessageW returns after the strip has handled the hover, so the swap is checked without
    // pumping.
    EXPECT_FALSE(::IsWindowVisible(strip));
    EXPECT_TRUE(::IsWindowVisible(w));
    EXPECT_EQ(::GetActiveWindow(), w);
    EXPECT_EQ(bb_->dockEdge, HTLEFT);
    // Docked still: once the mouse is away again, the strip takes its place once more.
    ASSERT_TRUE(WaitHidden());
    // The same handle shows that hovering only hid the strip, and that the next hide reuses it.
    EXPECT_EQ(Strip(), strip);
    EXPECT_TRUE(::IsWindowVisible(strip));
}

TEST_F(EdgeHide, MovingAwayFromEveryEdgeDestroysTheStrip) {
    HWND w = Docked({a_.left - 30, 300, a_.left + 170, 450});
    ASSERT_TRUE(WaitHidden());
    // Kept in a local because the object no longer reports the strip once it is destroyed.
    HWND strip = Strip();
    ::SendMessageW(strip, WM_MOUSEHOVER, 0, 0);
    ::MoveWindow(w, a_.left + 300, 300, 200, 150, FALSE);
    EXPECT_EQ(bb_->dockEdge, 0);
    EXPECT_FALSE(::IsWindow(strip));
    EXPECT_EQ(Strip(), nullptr);
    // Gives a leftover hide timer time to fire; the undocked window must stay visible.
    Pump(1000);
    EXPECT_TRUE(::IsWindowVisible(w));
}

TEST_F(EdgeHide, StripIsSkinnedOnCreationAndGoesWithTheWindow) {
    // Comes before docking, because the strip must be created while application-wide skinning is
    // on.
    ASSERT_TRUE(TSubApp(nullptr));
    HWND w = Docked({a_.left - 30, 300, a_.left + 170, 450});
    ASSERT_TRUE(WaitHidden());
    HWND strip = Strip();
    EXPECT_NE(FindSub(strip, SUB_SKIN), nullptr);
    // Docked adds SUB_HDC to the main window only, so the strip must have received its own.
    EXPECT_NE(FindSub(strip, SUB_HDC), nullptr);
    EXPECT_NE(TDoInvalidateAndPaint(strip, 0, 0, 0, 0), 0);
    ::DestroyWindow(w);
    EXPECT_FALSE(::IsWindow(strip));
    ExitSubclassing();
}

}  // namespace
