// Auto-fit on real windows: a moved or sized child grows or shrinks its parent to the visible children,
// the other children keep their places on the screen, the parent is told, and a window is fitted once.
#include <gtest/gtest.h>
#include <windows.h>

#include "BehaviourTestWindows.h"
#include "Raii.h"
#include "TSubAdap.h"
#include "VantleApi.h"

using namespace behaviourtest;

namespace {

// A layered top-level parent at (100, 100, 400, 300), fitted to two auto-fit children: `big` fills it and
// `small` lies over its top-left part at (0, 0, 100, 100).
struct Family {
    explicit Family(HWND grandparent = nullptr) {
        parent.reset(Make(grandparent, {100, 100, 400, 300}));
        big = Make(parent.get(), {0, 0, 300, 200});
        small = Make(parent.get(), {0, 0, 100, 100});
        TSubWndAddType(big, SUB_ADAP);
        TSubWndAddType(small, SUB_ADAP);
    }
    raii::Window parent;
    HWND big = nullptr, small = nullptr;
};

void MoveTo(HWND child, int x, int y) {
    RECT r = RectInParent(child);
    ::MoveWindow(child, x, y, r.right - r.left, r.bottom - r.top, FALSE);
}

TEST(AutoFit, ChildMovedPastAnEdgeGrowsOnlyThatEdge) {
    struct Case {
        const char* name;
        POINT to;           // the small child's new place in the parent's client coordinates
        RECT parent;        // screen
        RECT small;         // screen
    };
    const Case cases[] = {
        {"right", {250, 50}, {100, 100, 450, 300}, {350, 150, 450, 250}},
        {"down", {50, 150}, {100, 100, 400, 350}, {150, 250, 250, 350}},
        {"left", {-50, 50}, {50, 100, 400, 300}, {50, 150, 150, 250}},
        {"up", {50, -50}, {100, 50, 400, 300}, {150, 50, 250, 150}},
        {"inside", {50, 50}, {100, 100, 400, 300}, {150, 150, 250, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Family f;
        MoveTo(f.small, c.to.x, c.to.y);
        EXPECT_EQ(WindowRect(f.parent.get()), c.parent);
        EXPECT_EQ(WindowRect(f.small), c.small);
        EXPECT_EQ(WindowRect(f.big), (RECT{100, 100, 400, 300}));  // the other child stays on the screen
        Pump(30);
        const Seen done = Received(f.parent.get(), TM_AUTOFITDONE);
        EXPECT_GE(done.count, 1);
        EXPECT_EQ(done.wParam, 0u);
        EXPECT_EQ(reinterpret_cast<HWND>(done.lParam), f.small);
    }
}

TEST(AutoFit, SizeChangeFitsTheParentToo) {
    Family f;
    ::SetWindowPos(f.small, nullptr, 0, 0, 320, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(f.parent.get()), (RECT{100, 100, 420, 300}));
}

TEST(AutoFit, HiddenChildDoesNotCount) {
    Family f;
    ::ShowWindow(f.big, SW_HIDE);
    MoveTo(f.small, 10, 20);
    EXPECT_EQ(WindowRect(f.parent.get()), (RECT{110, 120, 210, 220}));
    EXPECT_EQ(WindowRect(f.small), (RECT{110, 120, 210, 220}));
    // The hidden child keeps its place on the screen as well.
    EXPECT_EQ(WindowRect(f.big), (RECT{100, 100, 400, 300}));
}

TEST(AutoFit, HiddenParentOrHiddenChildStartsNoFit) {
    Family f;
    ::ShowWindow(f.parent.get(), SW_HIDE);
    MoveTo(f.small, 250, 0);
    EXPECT_EQ(WindowRect(f.parent.get()), (RECT{100, 100, 400, 300}));
    ::ShowWindow(f.parent.get(), SW_SHOWNOACTIVATE);
    ::ShowWindow(f.small, SW_HIDE);
    MoveTo(f.small, 260, 0);
    EXPECT_EQ(WindowRect(f.parent.get()), (RECT{100, 100, 400, 300}));
    Pump(30);
    EXPECT_EQ(Received(f.parent.get(), TM_AUTOFITDONE).count, 0);
}

TEST(AutoFit, ParentThatIsAChildWindowIsFittedInItsOwnParent) {
    raii::Window top(Make(nullptr, {0, 0, 600, 500}));
    Family f(top.get());  // the parent: a child window at (100, 100) of the top-level window
    MoveTo(f.small, 250, 50);
    EXPECT_EQ(RectInParent(f.parent.get()), (RECT{100, 100, 450, 300}));
    MoveTo(f.small, -50, 0);
    EXPECT_EQ(RectInParent(f.parent.get()), (RECT{50, 100, 400, 300}));
    EXPECT_EQ(WindowRect(f.big), (RECT{100, 100, 400, 300}));
}

TEST(AutoFit, ResetGivesTheUnionOfAllChildren) {
    struct Case {
        const char* name;
        bool child;  // the fitted window is itself a child window
    };
    for (const Case& c : {Case{"top-level", false}, Case{"child", true}}) {
        SCOPED_TRACE(c.name);
        raii::Window top(c.child ? Make(nullptr, {0, 0, 600, 500}) : nullptr);
        raii::Window w(Make(top.get(), {100, 100, 400, 300}));
        HWND shown = Make(w.get(), {20, 30, 120, 130});
        HWND hidden = Make(w.get(), {150, 60, 250, 260}, 0xFF00FF00, 0);
        TWndAdapReset(w.get());
        EXPECT_EQ(WindowRect(w.get()), (RECT{120, 130, 350, 360}));
        EXPECT_EQ(WindowRect(shown), (RECT{120, 130, 220, 230}));
        EXPECT_EQ(WindowRect(hidden), (RECT{250, 160, 350, 360}));
    }
    raii::Window alone(Make(nullptr, {100, 100, 200, 200}));
    TWndAdapReset(alone.get());
    EXPECT_EQ(WindowRect(alone.get()), (RECT{100, 100, 200, 200}));
    TWndAdapReset(nullptr);
}

TEST(AutoFit, OneObjectPerChildAndFoundByItsWindow) {
    Family f;
    EXPECT_NE(FindTSubAdap(f.small), nullptr);
    EXPECT_EQ(FindTSubAdap(f.parent.get()), nullptr);
    TSubAdap* first = FindTSubAdap(f.small);
    TSubWndAddType(f.small, SUB_ADAP);
    EXPECT_EQ(FindTSubAdap(f.small), first);
    HWND gone = f.small;
    ::DestroyWindow(gone);
    EXPECT_EQ(FindTSubAdap(gone), nullptr);
}

}  // namespace
