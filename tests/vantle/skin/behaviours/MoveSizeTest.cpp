// Move and resize grips on real windows: the shared pop-up's life, the zone table, the ring picture and its
// region, sizing limits, moves of children, top-level and mapped windows, client drags, cursors, the relayed
// context menu, and targets that go away while their ring shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include <vector>

#include "AppTheme.h"
#include "BehaviourTestWindows.h"
#include "CursorLock.h"
#include "Raii.h"
#include "TSubAdap.h"
#include "TSubMoveSize.h"
#include "VantleApi.h"

using namespace behaviourtest;

namespace {

POINT At(const RECT& r, int dx, int dy) { return {r.left + dx, r.top + dy}; }
POINT Plus(POINT p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

class Grips : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.held());
        // The real cursor rests in a corner that no test window covers, so that it starts no hit tests.
        ::SetCursorPos(1275, 795);
    }
    void TearDown() override {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) it->reset();
    }
    HWND Top(RECT r, DWORD exStyle = WS_EX_LAYERED, DWORD style = WS_VISIBLE) {
        windows_.emplace_back(Make(nullptr, r, 0xFF3366CC, style, exStyle));
        return windows_.back().get();
    }
    HWND Child(HWND parent, RECT r) { return Make(parent, r, 0xFFCC6633); }
    static TSubMoveSize* AddGrips(HWND w) {
        TSubWndAddType(w, SUB_MOVESIZE);
        return FindTSubMoveSize(w);
    }
    // Rests the mouse on the target's left edge (by message) and waits for the ring; the pop-up.
    static HWND ShowRingOver(HWND target) {
        const RECT r = WindowRect(target);
        HitTest(target, At(r, 2, (r.bottom - r.top) / 2));
        HWND popup = MoveResizePopup();
        if (!popup || !PumpUntil([popup] { return ::IsWindowVisible(popup) != 0; }, 2000)) return nullptr;
        return popup;
    }
    // A layered parent at (100, 100, 500, 400) and a child with grips at (50, 50, 150, 130) in it, the ring
    // shown over the child; the pop-up, or null.
    struct Family {
        HWND parent, child, popup;
    };
    Family ChildWithRing() {
        Family f;
        f.parent = Top({100, 100, 500, 400});
        f.child = Child(f.parent, {50, 50, 150, 130});
        AddGrips(f.child);
        f.popup = ShowRingOver(f.child);
        return f;
    }
    // A press on the pop-up at `from`, one move to `to` and the release there (screen points).
    static void Drag(HWND popup, POINT from, POINT to) {
        HitTest(popup, from);
        Mouse(popup, WM_LBUTTONDOWN, MK_LBUTTON, from);
        Mouse(popup, WM_MOUSEMOVE, MK_LBUTTON, to);
        Mouse(popup, WM_LBUTTONUP, 0, to);
    }

    CursorLock lock_;
    std::vector<raii::Window> windows_;
};

TEST_F(Grips, OnePopupServesTwoTargetsAndGoesWithTheLast) {
    HWND a = Top({100, 100, 300, 250});
    HWND b = Top({400, 100, 600, 250});
    ASSERT_NE(AddGrips(a), nullptr);
    HWND popup = MoveResizePopup();
    ASSERT_TRUE(::IsWindow(popup));
    ASSERT_NE(AddGrips(b), nullptr);
    EXPECT_EQ(MoveResizePopup(), popup);
    EXPECT_EQ(LiveMoveSizeObjects(), 3);
    wchar_t name[32] = {};
    ::GetClassNameW(popup, name, 32);
    EXPECT_STREQ(name, L"MoveResizeWnd");
    const LONG ex = ::GetWindowLongW(popup, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
              WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    ASSERT_NE(FindTSubMoveSize(popup), nullptr);
    EXPECT_TRUE(FindTSubMoveSize(popup)->IsPopupObject());
    // A second grips object on one window is refused and leaves the count as it was.
    TSubWndAddType(a, SUB_MOVESIZE);
    EXPECT_EQ(LiveMoveSizeObjects(), 3);

    ASSERT_NE(ShowRingOver(a), nullptr);
    EXPECT_EQ(MoveSizeTarget(), a);
    windows_[0].reset();
    EXPECT_EQ(MoveSizeTarget(), nullptr);
    EXPECT_TRUE(::IsWindow(popup));
    EXPECT_FALSE(::IsWindowVisible(popup));
    EXPECT_EQ(LiveMoveSizeObjects(), 2);
    windows_[1].reset();
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_EQ(MoveResizePopup(), nullptr);
    EXPECT_EQ(LiveMoveSizeObjects(), 0);

    HWND c = Top({100, 300, 300, 450});
    AddGrips(c);
    HWND again = MoveResizePopup();
    ASSERT_TRUE(::IsWindow(again));
    EXPECT_EQ(LiveMoveSizeObjects(), 2);
    // A pop-up destroyed from outside is made anew when a ring is next shown.
    ::DestroyWindow(again);
    EXPECT_EQ(MoveResizePopup(), nullptr);
    EXPECT_EQ(LiveMoveSizeObjects(), 1);
    EXPECT_NE(ShowRingOver(c), nullptr);
    EXPECT_EQ(LiveMoveSizeObjects(), 2);
}

TEST_F(Grips, ZoneTableOnTheTargetAndOnThePopup) {
    struct Case {
        int width, dx, dy, code;
    };
    const Case cases[] = {
        {300, 3, 3, HTTOPLEFT},       {300, 297, 3, HTTOPRIGHT},  {300, 3, 197, HTBOTTOMLEFT},
        {300, 297, 197, HTBOTTOMRIGHT}, {300, 150, 3, HTCAPTION}, {300, 135, 3, HTCAPTION},
        {300, 164, 3, HTCAPTION},     {300, 134, 3, HTTOP},       {300, 165, 3, HTTOP},
        {300, 60, 6, HTTOP},          {300, 3, 100, HTLEFT},      {300, 297, 100, HTRIGHT},
        {300, 150, 197, HTBOTTOM},    {300, 150, 100, HTCLIENT},  {300, 7, 100, HTLEFT},
        {300, 8, 100, HTCLIENT},      {100, 43, 3, HTCAPTION},    {100, 56, 3, HTCAPTION},
        {100, 42, 3, HTTOP},          {100, 57, 3, HTTOP},
    };
    HWND wide = Top({100, 100, 400, 300});
    HWND narrow = Top({500, 100, 600, 300});
    TSubMoveSize* grips[] = {AddGrips(wide), AddGrips(narrow)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide at " << c.dx << "," << c.dy);
        HWND target = c.width == 300 ? wide : narrow;
        TSubMoveSize* g = grips[c.width == 300 ? 0 : 1];
        const POINT p = At(WindowRect(target), c.dx, c.dy);
        // A borderless window keeps its own answer; its object notes the zone.
        EXPECT_EQ(HitTest(target, p), HTCLIENT);
        EXPECT_EQ(g->hitCode, c.code);
        EXPECT_EQ(MoveSizeTarget(), target);
        // The pop-up, laid over the same rectangle, finds the same zone.
        HWND popup = MoveResizePopup();
        ASSERT_NE(popup, nullptr);
        if (c.code != HTCLIENT) {
            EXPECT_EQ(WindowRect(popup), WindowRect(target));
            HitTest(popup, p);
            EXPECT_EQ(FindTSubMoveSize(popup)->hitCode, c.code);
        }
    }
}

TEST_F(Grips, EdgeShowsTheRingAfterTheDelayAndInteriorHidesIt) {
    HWND t = Top({100, 100, 400, 300});
    AddGrips(t);
    HWND popup = MoveResizePopup();
    HitTest(t, {103, 200});
    EXPECT_FALSE(::IsWindowVisible(popup));  // not before the delay
    EXPECT_TRUE(PumpUntil([popup] { return ::IsWindowVisible(popup) != 0; }, 2000));
    EXPECT_EQ(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    HitTest(t, {250, 200});
    EXPECT_FALSE(::IsWindowVisible(popup));
    // Leaving the window for somewhere other than the pop-up hides it.
    HitTest(t, {103, 200});
    ASSERT_TRUE(PumpUntil([popup] { return ::IsWindowVisible(popup) != 0; }, 2000));
    ::SendMessageW(t, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(popup));
}

TEST_F(Grips, RingPictureHandleAndRegion) {
    struct Case {
        int width;
        int handle;  // painted handle width while dragging
    };
    for (const Case& c : {Case{300, 42}, Case{100, 14}}) {
        SCOPED_TRACE(c.width);
        HWND t = Top({100, 100, 100 + c.width, 300});
        AddGrips(t);
        HitTest(t, {103, 200});
        ASSERT_EQ(MoveSizeTarget(), t);
        const RECT frame = WindowRect(t);
        auto opaqueInRow = [&](HDC dc, int y) {
            int n = 0;
            for (int x = 2; x < c.width - 2; ++x) n += (painttest::Pixel(dc, x, y) >> 24) == 255;
            return n;
        };
        HRGN rawRing = nullptr;
        raii::SurfaceDc still(MakeRingPicture(frame, &rawRing));
        raii::Region ring(rawRing);
        ASSERT_TRUE(still);
        ASSERT_TRUE(ring);
        // Nothing dragged: a faint ring, a clear interior, no handle; the region is the ring alone.
        EXPECT_EQ(painttest::Pixel(still.get(), 3, 100), 0x01000000u);
        EXPECT_EQ(painttest::Pixel(still.get(), c.width / 2, 100), 0u);
        EXPECT_EQ(opaqueInRow(still.get(), 4), 0);
        EXPECT_TRUE(::PtInRegion(ring.get(), 3, 100));
        EXPECT_TRUE(::PtInRegion(ring.get(), c.width / 2, 3));
        EXPECT_FALSE(::PtInRegion(ring.get(), c.width / 2, 100));
        EXPECT_FALSE(::PtInRegion(ring.get(), 7, 100));
        // Dragged: the handle and a 2-pixel outline in the application colour.
        RECT moved = frame;
        ::OffsetRect(&moved, 10, 0);
        raii::SurfaceDc dragged(MakeRingPicture(moved, nullptr));
        ASSERT_TRUE(dragged);
        EXPECT_EQ(opaqueInRow(dragged.get(), 4), c.handle);
        EXPECT_EQ(painttest::Pixel(dragged.get(), 1, 100), GetAppColor());
        EXPECT_EQ(painttest::Pixel(dragged.get(), c.width - 1, 100), GetAppColor());
        EXPECT_EQ(painttest::Pixel(dragged.get(), 2, 100) >> 24, 1u);
        windows_.clear();
    }
}

TEST_F(Grips, CaptionButtonsStayOutOfTheRing) {
    HWND t = Top({100, 100, 400, 300}, WS_EX_LAYERED, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    AddGrips(t);
    RECT close = {};
    ASSERT_TRUE(TGetCaptionButtonRects(t, &close, nullptr, nullptr, nullptr));
    // A caption answers the move code: the ring shows at once.
    const POINT caption = At(WindowRect(t), 100, (close.bottom - close.top) / 2);
    ASSERT_EQ(HitTest(t, caption), HTCAPTION);
    HWND popup = MoveResizePopup();
    EXPECT_TRUE(::IsWindowVisible(popup));
    // On the pop-up the whole caption band moves the window.
    HitTest(popup, caption);
    EXPECT_EQ(FindTSubMoveSize(popup)->hitCode, HTCAPTION);
    HRGN rawRing = nullptr;
    raii::SurfaceDc picture(MakeRingPicture(WindowRect(t), &rawRing));
    raii::Region ring(rawRing);
    const RECT w = WindowRect(t);
    const POINT inClose = {(close.left + close.right) / 2 - w.left, (close.top + close.bottom) / 2 - w.top};
    EXPECT_EQ(painttest::Pixel(picture.get(), inClose.x, inClose.y), 0u);
    EXPECT_FALSE(::PtInRegion(ring.get(), inClose.x, inClose.y));
    EXPECT_TRUE(::PtInRegion(ring.get(), caption.x - w.left, caption.y - w.top));
    // The client area of a window with a caption hides the ring.
    HitTest(t, At(w, 150, 150));
    EXPECT_FALSE(::IsWindowVisible(popup));
}

TEST_F(Grips, SizingFollowsTheEdgeAndStopsAtTheMinimum) {
    struct Case {
        const char* name;
        int dx, dy;      // press point from the top-left corner
        int mx, my;      // the move
        RECT expected;   // relative to the original rectangle's top-left corner
    };
    const Case cases[] = {
        {"left to its limit", 3, 75, 1000, 0, {186, 0, 200, 150}},
        {"right to its limit", 197, 75, -1000, 0, {0, 0, 14, 150}},
        {"top to its limit", 40, 3, 0, 1000, {0, 136, 200, 150}},
        {"bottom to its limit", 100, 147, 0, -1000, {0, 0, 200, 14}},
        {"top-left to its limit", 3, 3, 1000, 1000, {186, 136, 200, 150}},
        {"bottom-right to its limit", 197, 147, -1000, -1000, {0, 0, 14, 14}},
        {"right outward", 197, 75, 40, 0, {0, 0, 240, 150}},
        {"bottom-left", 3, 147, -20, 30, {-20, 0, 200, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND t = Top({150, 150, 350, 300});
        AddGrips(t);
        HWND popup = ShowRingOver(t);
        ASSERT_NE(popup, nullptr);
        const POINT from = At(WindowRect(t), c.dx, c.dy);
        HitTest(popup, from);
        Mouse(popup, WM_LBUTTONDOWN, MK_LBUTTON, from);
        Mouse(popup, WM_MOUSEMOVE, MK_LBUTTON, Plus(from, c.mx, c.my));
        RECT want = c.expected;
        ::OffsetRect(&want, 150, 150);
        EXPECT_EQ(WindowRect(popup), want);
        EXPECT_EQ(WindowRect(t).right - WindowRect(t).left, 200);  // the window waits for the release
        Mouse(popup, WM_LBUTTONUP, 0, Plus(from, c.mx, c.my));
        EXPECT_EQ(WindowRect(t), want);
        // A layered window is sized in one step by the compositor, which reports it.
        EXPECT_EQ(Received(t, TM_LAYEREDUPDATED).count, 1);
        EXPECT_EQ(::GetCapture(), nullptr);
        windows_.clear();
    }
}

TEST_F(Grips, TopLevelMovesAndSizesWhetherLayeredOrNot) {
    // A pure move keeps the size.
    HWND moved = Top({150, 150, 350, 300});
    AddGrips(moved);
    HWND popup = ShowRingOver(moved);
    ASSERT_NE(popup, nullptr);
    Drag(popup, {250, 153}, {280, 173});
    EXPECT_EQ(WindowRect(moved), (RECT{180, 170, 380, 320}));
    EXPECT_EQ(Received(moved, TM_LAYEREDUPDATED).count, 0);

    // A window that is not layered is sized all the same (hidden: such windows are slow to show here).
    HWND plain = Top({500, 150, 700, 300}, 0, 0);
    AddGrips(plain);
    HitTest(plain, {503, 225});
    popup = MoveResizePopup();
    ASSERT_TRUE(PumpUntil([popup] { return ::IsWindowVisible(popup) != 0; }, 2000));
    Drag(popup, {697, 225}, {737, 225});
    EXPECT_EQ(WindowRect(plain), (RECT{500, 150, 740, 300}));
}

TEST_F(Grips, ChildDraggedPastItsParentStaysInside) {
    struct Case {
        const char* name;
        int mx, my;
    };
    const Case cases[] = {{"right", 1000, 0}, {"left", -1000, 0}, {"down", 0, 1000}, {"up", 0, -1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Family f = ChildWithRing();
        ASSERT_NE(f.popup, nullptr);
        const POINT handle = At(WindowRect(f.child), 50, 3);
        Drag(f.popup, handle, Plus(handle, c.mx, c.my));
        const RECT r = WindowRect(f.child);
        EXPECT_EQ(r.right - r.left, 100);
        EXPECT_EQ(r.bottom - r.top, 80);
        if (c.mx > 0) { EXPECT_EQ(r.right, 499); }
        if (c.mx < 0) { EXPECT_EQ(r.left, 101); }
        if (c.my > 0) { EXPECT_EQ(r.bottom, 399); }
        if (c.my < 0) { EXPECT_EQ(r.top, 101); }
        if (!c.mx) { EXPECT_EQ(r.left, 150); }
        if (!c.my) { EXPECT_EQ(r.top, 150); }
        windows_.clear();
    }
}

TEST_F(Grips, ChildSizedPastItsParentStaysInside) {
    const Family f = ChildWithRing();
    ASSERT_NE(f.popup, nullptr);
    const POINT corner = At(WindowRect(f.child), 97, 77);
    Drag(f.popup, corner, Plus(corner, 1000, 1000));
    EXPECT_EQ(RectInParent(f.child), (RECT{50, 50, 399, 299}));
}

TEST_F(Grips, MappedWindowMovesInsteadOfTheChild) {
    const Family f = ChildWithRing();
    HWND parent = f.parent, child = f.child, popup = f.popup;
    TWndMoveMapHWnd(child, parent);
    ASSERT_NE(popup, nullptr);
    const POINT handle = At(WindowRect(child), 50, 3);
    Drag(popup, handle, Plus(handle, 30, 20));
    EXPECT_EQ(WindowRect(parent), (RECT{130, 120, 530, 420}));
    EXPECT_EQ(RectInParent(child), (RECT{50, 50, 150, 130}));
    // A size change still goes to the child itself.
    popup = ShowRingOver(child);
    ASSERT_NE(popup, nullptr);
    const POINT right = At(WindowRect(child), 97, 40);
    Drag(popup, right, Plus(right, 20, 0));
    EXPECT_EQ(RectInParent(child), (RECT{50, 50, 170, 130}));
}

TEST_F(Grips, ChildWithAutoFitGrowsItsParentInsteadOfStayingInside) {
    HWND parent = Top({100, 100, 300, 300});
    HWND child = Child(parent, {0, 0, 200, 200});
    TSubWndAddType(child, SUB_MOVESIZE | SUB_ADAP);
    HWND popup = ShowRingOver(child);
    ASSERT_NE(popup, nullptr);
    const POINT right = At(WindowRect(child), 197, 100);
    Drag(popup, right, Plus(right, 50, 0));
    EXPECT_EQ(WindowRect(child), (RECT{100, 100, 350, 300}));
    EXPECT_EQ(WindowRect(parent), (RECT{100, 100, 350, 300}));
}

TEST_F(Grips, ClientDragMovesTheWindow) {
    HWND parent = Top({100, 100, 500, 400});
    HWND child = Child(parent, {50, 50, 150, 130});
    TSubMoveSize* g = AddGrips(child);
    TSubMoveSizeClientMove(child, TRUE, FALSE);
    EXPECT_TRUE(g->clientDrag);
    EXPECT_FALSE(g->gripsOverClient);
    const POINT p = {200, 190};
    Mouse(child, WM_LBUTTONDOWN, MK_LBUTTON, p);
    EXPECT_EQ(::GetCapture(), child);
    Mouse(child, WM_MOUSEMOVE, MK_LBUTTON, Plus(p, 25, 15));
    // The frame shows at once where the window will go; the window waits for the release.
    HWND popup = MoveResizePopup();
    EXPECT_TRUE(::IsWindowVisible(popup));
    EXPECT_EQ(WindowRect(popup), (RECT{175, 165, 275, 245}));
    EXPECT_EQ(RectInParent(child), (RECT{50, 50, 150, 130}));
    Mouse(child, WM_LBUTTONUP, 0, Plus(p, 25, 15));
    EXPECT_EQ(RectInParent(child), (RECT{75, 65, 175, 145}));
    EXPECT_EQ(::GetCapture(), nullptr);
    // Past the parent's edge the window lands where its frame showed: inside.
    const POINT q = At(WindowRect(child), 10, 10);
    Mouse(child, WM_LBUTTONDOWN, MK_LBUTTON, q);
    Mouse(child, WM_MOUSEMOVE, MK_LBUTTON, Plus(q, 1000, 0));
    Mouse(child, WM_LBUTTONUP, 0, Plus(q, 1000, 0));
    EXPECT_EQ(WindowRect(child).right, 499);
    // Without the option a press does not drag.
    TSubMoveSizeClientMove(child, FALSE, FALSE);
    Mouse(child, WM_LBUTTONDOWN, MK_LBUTTON, At(WindowRect(child), 10, 10));
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(Grips, GripsOverClientShowTheFrameAndTheMoveCursorInside) {
    struct Case {
        BOOL clientDrag, overClient;
        bool shown;
    };
    for (const Case& c : {Case{TRUE, TRUE, true}, Case{TRUE, FALSE, false}, Case{FALSE, TRUE, false}}) {
        SCOPED_TRACE(testing::Message() << c.clientDrag << c.overClient);
        HWND t = Top({100, 100, 300, 250});
        AddGrips(t);
        TSubMoveSizeClientMove(t, c.clientDrag, c.overClient);
        HitTest(t, {200, 175});
        HWND popup = MoveResizePopup();
        EXPECT_EQ(PumpUntil([popup] { return ::IsWindowVisible(popup) != 0; }, c.shown ? 2000 : 300), c.shown);
        ::SendMessageW(t, WM_SETCURSOR, reinterpret_cast<WPARAM>(t), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor() == ::LoadCursorW(nullptr, IDC_SIZEALL), c.overClient != FALSE);
        windows_.clear();
    }
}

TEST_F(Grips, CursorFollowsTheZone) {
    struct Case {
        int code;
        const wchar_t* cursor;
    };
    const Case cases[] = {{HTTOP, IDC_SIZENS},         {HTBOTTOM, IDC_SIZENS},       {HTLEFT, IDC_SIZEWE},
                          {HTRIGHT, IDC_SIZEWE},       {HTTOPLEFT, IDC_SIZENWSE},    {HTBOTTOMRIGHT, IDC_SIZENWSE},
                          {HTTOPRIGHT, IDC_SIZENESW},  {HTBOTTOMLEFT, IDC_SIZENESW}, {HTCAPTION, IDC_SIZEALL},
                          {HTSYSMENU, IDC_ARROW},      {HTMENU, IDC_ARROW}};
    HWND t = Top({100, 100, 300, 250});
    TSubMoveSize* g = AddGrips(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ::SetCursor(nullptr);
        g->hitCode = c.code;
        EXPECT_TRUE(::SendMessageW(t, WM_SETCURSOR, reinterpret_cast<WPARAM>(t), MAKELPARAM(c.code, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor));
    }
}

TEST_F(Grips, OnlyShowLetsTheMouseThroughAndTheRegionKeepsTheInteriorClickable) {
    HWND t = Top({700, 400, 900, 550});
    ::SetWindowPos(t, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TSubMoveSize* g = AddGrips(t);
    HWND popup = ShowRingOver(t);
    ASSERT_NE(popup, nullptr);
    const POINT ring = {702, 475}, inside = {800, 475};
    EXPECT_EQ(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    EXPECT_EQ(::WindowFromPoint(ring), popup);
    // The platform hit-tests the window found there, so the interior, reached through the ring, hides it.
    EXPECT_EQ(::WindowFromPoint(inside), t);
    EXPECT_FALSE(::IsWindowVisible(popup));

    TSubMoveSizeOnlyShow(t, TRUE);
    EXPECT_TRUE(g->onlyShow);
    ASSERT_EQ(ShowRingOver(t), popup);
    EXPECT_EQ(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);
    EXPECT_EQ(::WindowFromPoint(ring), t);
    TSubMoveSizeOnlyShow(t, FALSE);
    HitTest(t, ring);
    EXPECT_EQ(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
}

TEST_F(Grips, RealMouseDragsABorderlessWindowByItsHandle) {
    HWND t = Top({700, 400, 900, 550});
    ::SetWindowPos(t, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetLayeredWindowAttributes(t, 0, 255, LWA_ALPHA);  // a layered window takes the mouse once it shows something
    AddGrips(t);
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    auto send = [&](POINT p, DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = (p.x * 65536 + w - 1) / w;
        in.mi.dy = (p.y * 65536 + h - 1) / h;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        ::SendInput(1, &in, sizeof(in));
        Pump(60);
    };
    // Resting on the top edge brings the ring up; the press on its handle and the release move the window.
    send({800, 403}, 0);
    HWND popup = MoveResizePopup();
    ASSERT_TRUE(PumpUntil([popup] { return ::IsWindowVisible(popup) != 0; }, 2000));
    send({800, 402}, 0);
    EXPECT_EQ(::WindowFromPoint({800, 402}), popup);
    send({800, 402}, MOUSEEVENTF_LEFTDOWN);
    send({830, 422}, 0);
    send({850, 442}, 0);
    send({850, 442}, MOUSEEVENTF_LEFTUP);
    // Under load the X server may deliver the last events after the short pumps above.
    const RECT moved = {750, 440, 950, 590};
    PumpUntil(
        [t, moved] {
            const RECT r = WindowRect(t);
            return ::EqualRect(&r, &moved) != 0;
        },
        3000);
    EXPECT_EQ(WindowRect(t), moved);
    // A click inside the ring reaches the window itself.
    send({850, 520}, MOUSEEVENTF_LEFTDOWN);
    send({850, 520}, MOUSEEVENTF_LEFTUP);
    EXPECT_GE(Received(t, WM_LBUTTONDOWN).count, 1);
}

TEST_F(Grips, RightClickOnTheRingOpensTheTargetsContextMenu) {
    HWND t = Top({100, 100, 300, 250});
    AddGrips(t);
    HWND popup = ShowRingOver(t);
    ASSERT_NE(popup, nullptr);
    const POINT ring = {103, 175};
    Mouse(popup, WM_RBUTTONUP, 0, ring);
    EXPECT_FALSE(::IsWindowVisible(popup));
    Pump(50);
    const Seen menu = Received(t, WM_CONTEXTMENU);
    EXPECT_EQ(menu.count, 1);
    EXPECT_EQ(reinterpret_cast<HWND>(menu.wParam), t);
    EXPECT_EQ(GET_X_LPARAM(menu.lParam), ring.x);
    EXPECT_EQ(GET_Y_LPARAM(menu.lParam), ring.y);
}

TEST_F(Grips, TargetDestroyedWhileItsFrameShowsOrDuringADrag) {
    struct Case {
        const char* name;
        bool dragging;
        bool otherTarget;
    };
    const Case cases[] = {{"frame shown", false, false},
                          {"during a drag", true, false},
                          {"frame shown, another target lives", false, true},
                          {"during a drag, another target lives", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND other = nullptr;
        if (c.otherTarget) {
            other = Top({500, 100, 700, 250});
            AddGrips(other);
        }
        HWND t = Top({100, 100, 300, 250});
        AddGrips(t);
        HWND popup = ShowRingOver(t);
        ASSERT_NE(popup, nullptr);
        const POINT handle = {200, 103};
        if (c.dragging) {
            HitTest(popup, handle);
            Mouse(popup, WM_LBUTTONDOWN, MK_LBUTTON, handle);
            Mouse(popup, WM_MOUSEMOVE, MK_LBUTTON, Plus(handle, 20, 20));
        }
        windows_.back().reset();
        EXPECT_EQ(MoveSizeTarget(), nullptr);
        EXPECT_EQ(::IsWindow(popup) != 0, c.otherTarget);
        if (::IsWindow(popup)) {
            EXPECT_FALSE(::IsWindowVisible(popup));
            // Everything the pop-up may still receive copes with the missing target.
            Mouse(popup, WM_MOUSEMOVE, MK_LBUTTON, Plus(handle, 40, 40));
            Mouse(popup, WM_LBUTTONUP, 0, Plus(handle, 40, 40));
            HitTest(popup, handle);
            Mouse(popup, WM_RBUTTONUP, 0, handle);
            ::SendMessageW(popup, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(popup), MAKELPARAM(handle.x, handle.y));
            ::SendMessageW(popup, WM_SETCURSOR, reinterpret_cast<WPARAM>(popup), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            Pump(150);
            EXPECT_EQ(::GetCapture(), nullptr);
            EXPECT_FALSE(::IsWindowVisible(popup));
        }
        windows_.clear();
        EXPECT_EQ(LiveMoveSizeObjects(), 0);
    }
}

// Sets or clears the left button in this thread's key state, as a press seen by the window would.
void HoldLeftButton(bool down) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

TEST_F(Grips, PositionChangesWhileTheButtonIsHeldShowTheFrameInstead) {
    HWND t = Top({100, 100, 300, 250});
    AddGrips(t);
    HWND popup = ShowRingOver(t);
    ASSERT_NE(popup, nullptr);
    ::SetActiveWindow(t);
    ASSERT_EQ(::GetActiveWindow(), t);
    ::SetCursorPos(250, 200);
    HoldLeftButton(true);
    ::SetWindowPos(t, nullptr, 150, 120, 220, 160, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(t), (RECT{100, 100, 300, 250}));
    EXPECT_EQ(WindowRect(popup), (RECT{150, 120, 370, 280}));
    EXPECT_TRUE(::IsWindowVisible(popup));
    // A requested place away from the cursor is refused without moving the frame.
    ::SetWindowPos(t, nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(t), (RECT{100, 100, 300, 250}));
    EXPECT_EQ(WindowRect(popup), (RECT{150, 120, 370, 280}));
    HoldLeftButton(false);
    ::SetWindowPos(t, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(t), (RECT{150, 120, 350, 270}));
}

TEST_F(Grips, ExportsDoNothingForAWindowWithoutGrips) {
    HWND plain = Top({100, 100, 200, 200});
    TSubMoveSizeClientMove(plain, TRUE, TRUE);
    TSubMoveSizeOnlyShow(plain, TRUE);
    TWndMoveMapHWnd(plain, plain);
    TSubMoveSizeClientMove(nullptr, TRUE, TRUE);
    EXPECT_EQ(FindTSubMoveSize(plain), nullptr);
    EXPECT_EQ(MoveResizePopup(), nullptr);
}

}  // namespace
