// Window tests, rectangle conversions and pop-up placement on real windows and the real screen area.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>

#include "VantleApi.h"
#include "WindowUtils.h"

// Found by argument lookup, so they stand beside RECT in the global namespace.
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
inline bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }

namespace {

// "Static" is a system class and needs no registration. `parent` becomes the parent of a WS_CHILD
// window but the owner of a WS_POPUP window, whose x and y remain screen coordinates.
HWND Make(DWORD style, HWND parent, int x, int y, int w, int h, DWORD exStyle = 0) {
    return ::CreateWindowExW(exStyle, L"Static", L"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

class WindowTree : public testing::Test {
protected:
    void SetUp() override {
        // A pop-up without border or caption: its client area starts at its window corner,
        // (100,100), so client coordinates are plain differences from that point.
        top = Make(WS_POPUP, nullptr, 100, 100, 300, 200);
        child = Make(WS_CHILD | WS_VISIBLE, top, 10, 20, 30, 40);
        grandChild = Make(WS_CHILD | WS_VISIBLE, child, 1, 2, 5, 5);
        owned = Make(WS_POPUP, top, 150, 160, 20, 20);
        layered = Make(WS_POPUP, nullptr, 0, 0, 50, 50, WS_EX_LAYERED);
        // The child does not carry WS_EX_LAYERED itself, so a positive answer for it has to come
        // from its root.
        layeredChild = Make(WS_CHILD, layered, 0, 0, 10, 10);
        // A top-level window that carries WS_CHILD: the climb stops there.
        orphan = Make(WS_POPUP, nullptr, 0, 0, 40, 40);
        ::SetWindowLongW(orphan, GWL_STYLE, WS_CHILD);
        orphanChild = Make(WS_CHILD, orphan, 0, 0, 10, 10);
        for (HWND w : {top, child, grandChild, owned, layered, layeredChild, orphan, orphanChild}) ASSERT_TRUE(w);
    }
    void TearDown() override {
        // Children go with their parents. The owned pop-up comes before `top` because destroying
        // an owner also destroys the windows it owns, which would leave `owned` a dead handle.
        for (HWND w : {owned, top, layered, orphan}) ::DestroyWindow(w);
    }
    HWND top, child, grandChild, owned, layered, layeredChild, orphan, orphanChild;
};

TEST_F(WindowTree, RootAndLayering) {
    // Each row gives a window, its expected root and whether that root is layered. For `orphan`
    // the root has to be the window itself, although its style claims a parent.
    struct {
        HWND wnd;
        HWND root;
        bool layered;
    } cases[] = {
        {top, top, false},
        {child, top, false},
        {grandChild, top, false},
        {owned, owned, false},  // owned pop-ups are roots of their own
        {layered, layered, true},
        {layeredChild, layered, true},
        {orphan, orphan, false},
        {orphanChild, orphan, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.root, TGetRoot(c.wnd));
        EXPECT_EQ(c.layered, TIsLayered(c.wnd) != 0);
    }
    // The functions return the style bit itself and not 1, so callers should test for non-zero.
    EXPECT_EQ(WS_EX_LAYERED, static_cast<DWORD>(TIsLayered(layeredChild)));
    EXPECT_EQ(WS_CHILD, static_cast<DWORD>(TIsChildWnd(child)));
    EXPECT_EQ(0, TIsChildWnd(top));
    EXPECT_EQ(nullptr, TGetRoot(nullptr));
    EXPECT_EQ(0, TIsLayered(nullptr));
}

TEST_F(WindowTree, ParentRectanglesAndMoves) {
    RECT r;
    EXPECT_EQ(&r, TToParentRect(&r, child));
    // The child was made at (10,20) with size 30 x 40, hence right = 40 and bottom = 60.
    EXPECT_EQ((RECT{10, 20, 40, 60}), r);
    TToParentRect(&r, owned);  // an owned window: in its owner's client coordinates
    // Screen position (150,160) less the owner's client origin (100,100) gives (50,60); the size
    // stays 20 x 20.
    EXPECT_EQ((RECT{50, 60, 70, 80}), r);
    TToParentRect(&r, top);  // no parent: screen coordinates
    EXPECT_EQ((RECT{100, 100, 400, 300}), r);
    TToParentRect(&r, nullptr);
    EXPECT_TRUE(::IsRectEmpty(&r));

    // The offsets are added to the position in the parent's coordinates: 10 + 5 = 15 and 20 - 3 =
    // 17, with the size unchanged.
    TMoveWndBy(child, 5, -3, FALSE);
    TToParentRect(&r, child);
    EXPECT_EQ((RECT{15, 17, 45, 57}), r);
    TMoveWndBy(top, 7, 8, FALSE);
    ::GetWindowRect(top, &r);
    EXPECT_EQ((RECT{107, 108, 407, 308}), r);

    RECT sc = {110, 130, 120, 135};
    // `top` now stands at (107,108), so (110,130) becomes (3,22). Mind the argument order: this
    // function takes the window first, its inverse below takes the rectangle first.
    TScreenToClient(top, &sc);
    EXPECT_EQ((RECT{3, 22, 13, 27}), sc);
    TClientToScreen(&sc, top);
    EXPECT_EQ((RECT{110, 130, 120, 135}), sc);
}

TEST(WindowUtils, UnionOfRectangles) {
    // Empty inputs do not count, wherever they lie: two of them give all zeros, and one beside a
    // real rectangle leaves that one unchanged, so (7,7,7,7) does not stretch (1,2,3,4). Otherwise
    // the result takes the smaller left and top and the larger right and bottom.
    struct {
        RECT a, b, expected;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{5, 5, 5, 9}, {3, 3, 3, 3}, {0, 0, 0, 0}},  // both empty, not at the origin
        {{0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, {7, 7, 7, 7}, {1, 2, 3, 4}},
        {{0, 0, 10, 10}, {5, -5, 20, 8}, {0, -5, 20, 10}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, TUnionRect(c.a, c.b)) << c.a << " " << c.b;
}

TEST(WindowUtils, RegisterClassOnceWithItsFixedLook) {
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    ASSERT_TRUE(TRegisterClass(L"PwSkinTestClass", module, ::DefWindowProcW));
    WNDCLASSEXW wc = {sizeof(wc)};
    ASSERT_TRUE(::GetClassInfoExW(module, L"PwSkinTestClass", &wc));
    EXPECT_EQ(static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS), wc.style);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5)), wc.hbrBackground);
    EXPECT_EQ(0, wc.cbWndExtra);
    EXPECT_TRUE(wc.hCursor != nullptr);
    // Windows itself refuses a second registration; the function reports success because the class
    // can be used, so callers may register without checking first. The class also stays registered
    // when the test ends.
    EXPECT_TRUE(TRegisterClass(L"PwSkinTestClass", module, ::DefWindowProcW));  // exists already
    HWND w = ::CreateWindowExW(0, L"PwSkinTestClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
    EXPECT_TRUE(w != nullptr);
    ::DestroyWindow(w);
    EXPECT_FALSE(TRegisterClass(nullptr, module, ::DefWindowProcW));
}

TEST(WindowUtils, CaptionButtonCells) {
    // The three children differ in their caption styles only: all buttons, close button only, and
    // no caption at all.
    HWND parent = Make(WS_POPUP, nullptr, 0, 0, 400, 300);
    HWND framed = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                    WS_MAXIMIZEBOX, 10, 10, 300, 200, parent, nullptr, nullptr, nullptr);
    HWND closeOnly = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_CAPTION | WS_SYSMENU, 10, 10, 300, 200,
                                       parent, nullptr, nullptr, nullptr);
    HWND plain = Make(WS_CHILD, parent, 0, 0, 50, 50);
    RECT close, max, min, left, r;
    ASSERT_TRUE(TGetCaptionButtonRects(framed, &close, &max, &min, &left));
    ::GetWindowRect(framed, &r);
    POINT o = {0, 0};
    ::ClientToScreen(framed, &o);
    // The cell height is the distance from the window's top edge to its client area, border
    // included, and the width is one and a half times that in whole pixels: h = 31 gives w = 31 +
    // 15 = 46.
    int h = o.y - r.top, w = h + h / 2;
    ASSERT_GT(h, 0);
    // The cells are in screen coordinates and run leftward from the right edge as close, maximize,
    // minimize; the fourth lies at the left edge.
    EXPECT_EQ((RECT{r.right - w, r.top, r.right, r.top + h}), close);
    EXPECT_EQ((RECT{r.right - 2 * w, r.top, r.right - w, r.top + h}), max);
    EXPECT_EQ((RECT{r.right - 3 * w, r.top, r.right - 2 * w, r.top + h}), min);
    EXPECT_EQ((RECT{r.left, r.top, r.left + w, r.top + h}), left);

    // Missing maximize and minimize boxes do not make the call fail; their rectangles come back
    // empty.
    ASSERT_TRUE(TGetCaptionButtonRects(closeOnly, &close, &max, &min, &left));
    EXPECT_FALSE(::IsRectEmpty(&close));
    EXPECT_TRUE(::IsRectEmpty(&max));
    EXPECT_TRUE(::IsRectEmpty(&min));

    // A window without a caption gives FALSE, and all four rectangles are cleared although `close`
    // still held a cell from the call before.
    EXPECT_FALSE(TGetCaptionButtonRects(plain, &close, &max, &min, &left));
    for (const RECT& e : {close, max, min, left}) EXPECT_TRUE(::IsRectEmpty(&e));
    ::DestroyWindow(parent);
}

TEST(WindowUtils, PopupPlacementAgainstTheScreenArea) {
    RECT s;
    TGetScreenArea(&s);
    // The fixed anchors near (100,100) need this much room; on a smaller area the "fits" cases
    // would run into an edge.
    ASSERT_GT(s.right - s.left, 400);
    ASSERT_GT(s.bottom - s.top, 300);
    const LONG R = s.right, B = s.bottom;
    // The pop-up starts at anchor.left + fx * width, anchor.top + fy * height, with fractions cut:
    // 100 + 0.5 * 101 gives 150. Only the pop-up's size counts, not its position. Past the right
    // edge, mode 1 slides it back to end at R, while mode 0 ends it at the starting point, R - 60.
    // Past the bottom, mode 1 puts it above the anchor, and mode 0 ends it at B - 20. Left of the
    // screen only mode 1 corrects. The extra width takes part in the edge test alone: 50 + 80 =
    // 130 must fit, so left is R - 130, but the result stays 50 wide.
    struct Case {
        const char* what;
        RECT anchor, popup;
        double fx, fy;
        int mode, extra;
        RECT expected;
    } cases[] = {
        {"fits below, mode 0", {100, 100, 200, 130}, {0, 0, 50, 40}, 0, 1, 0, 0, {100, 130, 150, 170}},
        {"fits below, mode 1", {100, 100, 200, 130}, {7, 9, 57, 49}, 0, 1, 1, 0, {100, 130, 150, 170}},
        {"ratio is cut", {100, 100, 201, 130}, {0, 0, 50, 40}, 0.5, 1, 1, 0, {150, 130, 200, 170}},
        {"right edge, mode 1", {R - 60, 100, R - 20, 120}, {0, 0, 100, 50}, 0, 1, 1, 0, {R - 100, 120, R, 170}},
        {"right edge, mode 0", {R - 60, 100, R - 20, 120}, {0, 0, 100, 50}, 0, 1, 0, 0, {R - 160, 120, R - 60, 170}},
        {"bottom edge, mode 1", {100, B - 30, 200, B - 10}, {0, 0, 50, 40}, 0, 1, 1, 0, {100, B - 70, 150, B - 30}},
        {"bottom edge, mode 0", {100, B - 30, 200, B - 10}, {0, 0, 50, 40}, 0, 1, 0, 0, {100, B - 60, 150, B - 20}},
        {"left of screen, mode 1", {-80, 100, -40, 120}, {0, 0, 50, 40}, 0, 1, 1, 0, {0, 120, 50, 160}},
        {"left of screen, mode 0", {-80, 100, -40, 120}, {0, 0, 50, 40}, 0, 1, 0, 0, {-80, 120, -30, 160}},
        {"above screen, mode 1", {100, 10, 200, 30}, {0, 0, 50, 40}, 0, -3, 1, 0, {100, 30, 150, 70}},
        {"extra width", {R - 120, 100, R - 100, 120}, {0, 0, 50, 40}, 0, 1, 1, 80, {R - 130, 120, R - 80, 160}},
    };
    for (const Case& c : cases) {
        RECT out = {1, 1, 1, 1};
        EXPECT_EQ(&out, TGetRectMenuPosE(&out, c.anchor, c.popup, c.fx, c.fy, c.mode, c.extra));
        EXPECT_EQ(c.expected, out) << c.what;
        // The shorter function has no extra width, so it has to agree with the longer one exactly
        // where that is 0.
        if (c.extra == 0) {
            RECT plain;
            TGetRectMenuPos(&plain, c.anchor, c.popup, c.fx, c.fy, c.mode);
            EXPECT_EQ(c.expected, plain) << c.what;
        }
    }
}

TEST(WindowUtils, TrayRectangleIsEmptyWhenNoIconIsFound) {
    // A window just created has put no icon in the tray, so this result does not depend on what
    // the real notification area shows.
    HWND w = Make(WS_POPUP, nullptr, 0, 0, 10, 10);
    RECT r = {1, 2, 3, 4};
    EXPECT_EQ(&r, TGetTrayRect(&r, w));
    EXPECT_EQ((RECT{0, 0, 0, 0}), r);
    TGetTrayRect(&r, nullptr);
    EXPECT_EQ((RECT{0, 0, 0, 0}), r);
    ::DestroyWindow(w);
}

}  // namespace
