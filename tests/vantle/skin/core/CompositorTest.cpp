// The compositor on real window trees: what lands in the root's surface, dirty areas, TPaintHDC, GDI use.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "CWd.h"
#include "PaintTestWindows.h"
#include "Raii.h"
#include "TSubHdc.h"

using painttest::Configs;
using painttest::Make;
using painttest::Pixel;
using painttest::Premultiply;

namespace {

const DWORD kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00,
            kMagenta = 0xFFFF00FF, kCyan = 0xFF00FFFF, kWhite = 0xFFFFFFFF;

HDC SurfaceOf(HWND root) {
    auto* hdc = dynamic_cast<TSubHdc*>(FindSub(root, SUB_HDC));
    return hdc ? hdc->surface() : nullptr;
}

// A root 200 x 150 with children: A red, C yellow overlapping A and above it, H hidden (green) holding a
// visible magenta grandchild G, N cyan answering "no children" over a white grandchild.
struct Scene {
    explicit Scene(DWORD exStyle = 0) {
        root.reset(Make(nullptr, {100, 100, 300, 250}, kBlue, WS_VISIBLE, exStyle));
        a = Make(root.get(), {10, 10, 60, 60}, kRed);
        c = Make(root.get(), {40, 40, 100, 100}, kYellow);
        h = Make(root.get(), {70, 10, 110, 50}, kGreen, 0);
        g = Make(h, {0, 0, 20, 20}, kMagenta);
        n = Make(root.get(), {120, 10, 180, 60}, kCyan, WS_VISIBLE, 0, TPAINT_CLIENT | TPAINT_NOCHILDREN);
        Make(n, {0, 0, 10, 10}, kWhite);
        ::SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        TSubWndAddType(root.get(), SUB_HDC);
    }
    raii::Window root;
    HWND a, c, h, g, n;
};

TEST(Compositor, RendersTheTreeBottomFirstIntoTheRootSurface) {
    struct Case {
        const char* top;
        DWORD overlap;
    };
    const Case cases[] = {{"C on top", kYellow}, {"A on top", kRed}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.top);
        Scene s;
        HWND top = k.overlap == kYellow ? s.c : s.a;
        ::SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(TDoInvalidateAndPaint(s.root.get(), 0, 0, 0, 0), 1);
        HDC surface = SurfaceOf(s.root.get());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(Pixel(surface, 50, 50), k.overlap);    // where A and C overlap
        EXPECT_EQ(Pixel(surface, 20, 20), kRed);         // A alone
        EXPECT_EQ(Pixel(surface, 90, 90), kYellow);      // C alone
        EXPECT_EQ(Pixel(surface, 100, 40), kBlue);       // hidden H is absent, with its children
        EXPECT_EQ(Pixel(surface, 75, 15), kBlue);
        EXPECT_EQ(Pixel(surface, 125, 15), kCyan);       // N's children are not painted
        EXPECT_EQ(Pixel(surface, 199, 149), kBlue);      // the root itself
        EXPECT_EQ(Configs()[s.h].calls, 0);
    }
}

TEST(Compositor, LayeredRootSurfaceHoldsPremultipliedAlpha) {
    raii::Window root(Make(nullptr, {50, 50, 250, 150}, 0, WS_VISIBLE, WS_EX_LAYERED, 0));
    Make(root.get(), {0, 0, 100, 100}, 0x80FF0000);
    HWND green = Make(root.get(), {50, 0, 150, 100}, 0x8000FF00);
    ::SetWindowPos(green, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TSubWndAddType(root.get(), SUB_HDC);
    EXPECT_EQ(TDoInvalidateAndPaint(root.get(), 0, 0, 0, 0), 1);
    HDC surface = SurfaceOf(root.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Pixel(surface, 10, 10), Premultiply(0x80FF0000));  // 0x80800000
    EXPECT_EQ(Pixel(surface, 10, 10), 0x80800000u);
    EXPECT_EQ(Pixel(surface, 180, 50), 0u);  // nothing painted: fully transparent
    DWORD both = Pixel(surface, 75, 50);     // green at half alpha over red at half alpha
    EXPECT_NEAR(static_cast<int>(both >> 24), 191, 1);
    EXPECT_NEAR(static_cast<int>((both >> 16) & 0xFF), 64, 1);
    EXPECT_EQ((both >> 8) & 0xFF, 128u);
    EXPECT_EQ(both & 0xFF, 0u);
}

TEST(Compositor, InvalidationRerendersOnlyTheDirtyAreaAndPaintPresentsIt) {
    raii::Window root(Make(nullptr, {100, 100, 300, 200}, kBlue));
    HWND left = Make(root.get(), {10, 10, 50, 50}, kRed);
    HWND right = Make(root.get(), {150, 10, 190, 50}, kRed);
    TSubWndAddType(root.get(), SUB_HDC);
    TSubWndAddType(right, SUB_HDC);  // a child's compositor hands its requests to the root
    ASSERT_EQ(TDoInvalidateAndPaint(root.get(), 0, 0, 0, 0), 1);
    HDC surface = SurfaceOf(root.get());
    Configs()[left].argb = kGreen;
    Configs()[right].argb = kYellow;
    Configs()[left].calls = Configs()[right].calls = 0;

    EXPECT_EQ(TDoInvalidate(root.get(), RECT{0, 0, 60, 60}), 1);
    EXPECT_EQ(Configs()[left].calls, 1);
    EXPECT_EQ(Configs()[right].calls, 0);
    EXPECT_EQ(Pixel(surface, 20, 20), kGreen);
    EXPECT_EQ(Pixel(surface, 160, 20), kRed);

    EXPECT_EQ(TDoInvalidate(right, RECT{}), 1);  // the source's whole window, in its own coordinates
    EXPECT_EQ(Configs()[right].calls, 1);
    EXPECT_EQ(Configs()[left].calls, 1);
    EXPECT_EQ(Pixel(surface, 160, 20), kYellow);
    EXPECT_EQ(Pixel(surface, 149, 20), kBlue);

    EXPECT_EQ(TDoPaint(root.get(), RECT{}), 1);
    EXPECT_EQ(TDoPaint(right, RECT{}), 1);
    {
        raii::WindowDc dc(root.get());
        EXPECT_EQ(::GetPixel(dc.get(), 20, 20), RGB(0, 255, 0));
        EXPECT_EQ(::GetPixel(dc.get(), 100, 80), RGB(0, 0, 255));
    }
    {
        raii::WindowDc dc(right);  // presented through its own device context
        EXPECT_EQ(::GetPixel(dc.get(), 5, 5), RGB(255, 255, 0));
    }
    EXPECT_EQ(Configs()[left].calls + Configs()[right].calls, 2);  // presenting renders nothing
}

TEST(Compositor, RepaintRequestsThatAreDropped) {
    Scene s;
    EXPECT_EQ(TDoInvalidateAndPaint(s.h, 0, 0, 0, 0), 0);  // hidden child
    EXPECT_EQ(TDoInvalidateAndPaint(nullptr, 0, 0, 0, 0), 0);
    raii::Window bare(Make(nullptr, {0, 0, 50, 50}, kBlue));
    EXPECT_EQ(TDoInvalidateAndPaint(bare.get(), 0, 0, 0, 0), 0);  // no compositor in its tree
    EXPECT_EQ(TDoInvalidateShadow(s.root.get()), FALSE);
    // A hidden top-level window is still rendered into its surface, with its visible children.
    raii::Window hidden(Make(nullptr, {0, 0, 40, 40}, kGreen, 0, WS_EX_LAYERED, TPAINT_CLIENT));
    HWND child = Make(hidden.get(), {20, 20, 40, 40}, kRed);
    TSubWndAddType(hidden.get(), SUB_HDC);
    EXPECT_EQ(TDoInvalidateAndPaint(hidden.get(), 0, 0, 0, 0), 1);
    EXPECT_EQ(Pixel(SurfaceOf(hidden.get()), 5, 5), kGreen);
    EXPECT_EQ(Pixel(SurfaceOf(hidden.get()), 25, 25), kRed);
    EXPECT_FALSE(::IsWindowVisible(child));
    EXPECT_FALSE(::IsWindowVisible(hidden.get()));
}

TEST(Compositor, RedrawRequestsRenderWholeTrees) {
    Scene s;
    raii::Window child(Make(s.root.get(), {0, 100, 20, 120}, kRed));
    raii::Window other(Make(nullptr, {400, 100, 440, 140}, kGreen));
    TSubWndAddType(other.get(), SUB_HDC);
    TSubWndAddType(child.get(), SUB_HDC);  // skinned, but not top-level
    raii::Window hidden(Make(nullptr, {0, 0, 40, 40}, kGreen, 0));
    TSubWndAddType(hidden.get(), SUB_HDC);
    for (HWND w : {s.root.get(), s.a, other.get(), hidden.get()}) Configs()[w].calls = 0;
    RepaintAllTopWindows();
    EXPECT_EQ(Configs()[s.root.get()].calls, 1);
    EXPECT_EQ(Configs()[s.a].calls, 1);
    EXPECT_EQ(Configs()[other.get()].calls, 1);
    EXPECT_EQ(Configs()[hidden.get()].calls, 0);  // only visible windows
    EXPECT_EQ(::SendMessageW(s.root.get(), TM_REDRAWALL, 0, 0), 1);
    EXPECT_EQ(Configs()[s.root.get()].calls, 2);
    // A paint request naming no window presents the receiver.
    EXPECT_EQ(::SendMessageW(s.root.get(), TM_PAINT, 0x7ff1, 0), 1);
}

TEST(Compositor, PaintHdcRendersTheTreeIntoAMemoryDc) {
    struct Case {
        DWORD childrenOnly;
        DWORD background;
    };
    const Case cases[] = {{0, kBlue}, {1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.childrenOnly);
        Scene s;
        raii::SurfaceDc target(CreateSurfaceDC(nullptr, 200, 150));
        EXPECT_EQ(TPaintHDC(s.root.get(), target.get(), RECT{}, k.childrenOnly), 1);
        EXPECT_EQ(Pixel(target.get(), 20, 20), kRed);
        EXPECT_EQ(Pixel(target.get(), 199, 149), k.background);
        // Only a part: the target's (0, 0) is the area's top-left corner.
        raii::SurfaceDc part(CreateSurfaceDC(nullptr, 30, 30));
        TPaintHDC(s.root.get(), part.get(), RECT{40, 40, 70, 70}, k.childrenOnly);
        EXPECT_EQ(Pixel(part.get(), 5, 5), kYellow);
        // The window alone, without its children.
        raii::SurfaceDc self(CreateSurfaceDC(nullptr, 200, 150));
        TPaintSelfHDC(s.root.get(), self.get(), RECT{});
        EXPECT_EQ(Pixel(self.get(), 20, 20), kBlue);
    }
}

TEST(Compositor, RepeatedPaintsLeaveGdiObjectCountUnchanged) {
    for (DWORD exStyle : {static_cast<DWORD>(WS_EX_LAYERED), 0ul}) {
        SCOPED_TRACE(exStyle);
        Scene s(exStyle);
        TSubWndAddType(s.a, SUB_HDC);  // its requests travel to the root
        raii::SurfaceDc target(CreateSurfaceDC(nullptr, 200, 150));
        auto paintRound = [&](int i) {
            TDoInvalidateAndPaint(s.root.get(), 0, 0, 0, 0);
            EXPECT_EQ(TDoInvalidateAndPaint(s.a, i % 20, 0, i % 20 + 10, 10), 1);
            TPaintHDC(s.root.get(), target.get(), RECT{}, i & 1);
            if (i % 10 == 0)  // a new size: a new surface and region
                ::SetWindowPos(s.root.get(), nullptr, 0, 0, 200 + i % 3, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        };
        for (int i = 0; i < 5; ++i) paintRound(i);
        const DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
        for (int i = 0; i < 150; ++i) paintRound(i);  // 450 paints
        EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), before);
    }
}

TEST(Compositor, ResizedRootGetsASurfaceOfItsNewSize) {
    Scene s;
    ::SetWindowPos(s.root.get(), nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HDC surface = SurfaceOf(s.root.get());
    SIZE size = {};
    ASSERT_NE(SurfaceBits(surface, &size), nullptr);
    EXPECT_EQ(size.cx, 260);
    EXPECT_EQ(size.cy, 180);
    EXPECT_EQ(Pixel(surface, 259, 179), kBlue);  // rendered anew after the size change
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(::GetWindowRgn(s.root.get(), rgn), ERROR);
    RECT box;
    ::GetRgnBox(rgn, &box);
    ::DeleteObject(rgn);
    EXPECT_EQ(box.right, 260);
    EXPECT_EQ(box.bottom, 180);
}

// A library window that paints its client area and counts layered updates.
class PaintedWd : public CWd {
public:
    int PaintClientToDC(RECT area, HDC* target) override {
        RECT client, met;
        ::GetClientRect(GetSafeHwnd(), &client);
        if (::IntersectRect(&met, &client, &area)) {
            ::OffsetRect(&met, -area.left, -area.top);
            painttest::FillOver(*target, met, kCyan);
        }
        return TPAINT_CLIENT;
    }
    void OnLayeredUpdated() override { ++layeredUpdates; }
    int layeredUpdates = 0;
};

TEST(Compositor, MoveLayeredMovesInOneStepAndTellsTheWindow) {
    PaintedWd wd;
    ASSERT_TRUE(wd.CreateEx(WS_EX_LAYERED, L"PaintedWd", L"", WS_POPUP | WS_VISIBLE, 100, 100, 120, 80, nullptr));
    EXPECT_EQ(CWd::FromHandle(wd.GetSafeHwnd()), &wd);
    TSubWndAddType(wd.GetSafeHwnd(), SUB_HDC);
    ASSERT_EQ(TDoInvalidateAndPaint(wd.GetSafeHwnd(), 0, 0, 0, 0), 1);
    EXPECT_EQ(Pixel(SurfaceOf(wd.GetSafeHwnd()), 10, 10), kCyan);

    struct Case {
        RECT to;
        bool moves;
    };
    const Case cases[] = {
        {{150, 120, 310, 220}, true},
        {{0, -200, 160, -100}, false},  // wholly above the screen
        {{-400, 50, -240, 150}, false}, // wholly left of it
    };
    for (const Case& c : cases) {
        RECT before;
        ::GetWindowRect(wd.GetSafeHwnd(), &before);
        const int updates = wd.layeredUpdates;
        TMoveLayered(wd.GetSafeHwnd(), c.to.left, c.to.top, c.to.right - c.to.left, c.to.bottom - c.to.top, TRUE);
        RECT after;
        ::GetWindowRect(wd.GetSafeHwnd(), &after);
        EXPECT_EQ(::EqualRect(&after, c.moves ? &c.to : &before), TRUE);
        EXPECT_EQ(wd.layeredUpdates, updates + (c.moves ? 1 : 0));
    }
    SIZE size = {};
    SurfaceBits(SurfaceOf(wd.GetSafeHwnd()), &size);
    EXPECT_EQ(size.cx, 160);  // the chain rendered the window anew at its new size
    EXPECT_EQ(Pixel(SurfaceOf(wd.GetSafeHwnd()), 150, 90), kCyan);
    EXPECT_TRUE(wd.DestroyWindow());
    EXPECT_EQ(wd.GetSafeHwnd(), nullptr);
}

TEST(Compositor, EraseUnderOpaqueClearsPicturePixelsUnderOpaqueMaskPixels) {
    raii::SurfaceDc picture(TCreateColorHDC(nullptr, 20, 20, kRed));
    raii::SurfaceDc mask(CreateSurfaceDC(nullptr, 10, 10));
    painttest::FillOver(mask.get(), {0, 0, 5, 10}, kWhite);      // opaque left half
    painttest::FillOver(mask.get(), {5, 0, 10, 10}, 0x80FFFFFF);  // translucent right half
    TEraseUnderOpaque(nullptr, picture.get(), 20, 20, mask.get(), RECT{5, 5, 15, 15});
    EXPECT_EQ(Pixel(picture.get(), 6, 6), 0u);
    EXPECT_EQ(Pixel(picture.get(), 12, 6), kRed);  // under a translucent mask pixel
    EXPECT_EQ(Pixel(picture.get(), 2, 2), kRed);   // outside the place
}

}  // namespace

namespace {

// A tree whose windows all carry a chain is read once and kept: every change of its shape is still seen.
TEST(Compositor, AKeptTreeOfChainedWindowsFollowsEveryChangeOfItsShape) {
    Scene s;
    for (HWND w : {s.a, s.c, s.h, s.g, s.n}) TSubWndAddType(w, SUB_HDC);
    HWND white = ::GetWindow(s.n, GW_CHILD);
    TSubWndAddType(white, SUB_HDC);
    auto render = [&s] { return TDoInvalidate(s.root.get(), RECT{}); };
    ASSERT_EQ(render(), 1);
    HDC surface = SurfaceOf(s.root.get());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(Pixel(surface, 50, 50), kYellow);
    // A new place in the z-order.
    ::SetWindowPos(s.a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    render();
    EXPECT_EQ(Pixel(surface, 50, 50), kRed);
    // A new child with a chain, and one without.
    HWND chained = Make(s.root.get(), {10, 110, 40, 140}, kGreen);
    TSubWndAddType(chained, SUB_HDC);
    render();
    EXPECT_EQ(Pixel(surface, 20, 120), kGreen);
    Make(s.root.get(), {150, 110, 190, 140}, kMagenta);
    render();
    EXPECT_EQ(Pixel(surface, 160, 120), kMagenta);
    // A destroyed child.
    ::DestroyWindow(chained);
    render();
    EXPECT_EQ(Pixel(surface, 20, 120), kBlue);
    // A window of another tree taken in, and one of this tree given away.
    raii::Window other(Make(nullptr, {400, 400, 450, 450}, kBlue, WS_VISIBLE));
    HWND guest = Make(other.get(), {0, 0, 20, 20}, kCyan);
    TSubWndAddType(guest, SUB_HDC);
    ::SetParent(guest, s.root.get());
    ::MoveWindow(guest, 60, 110, 20, 20, FALSE);
    ::SetParent(s.c, other.get());
    render();
    EXPECT_EQ(Pixel(surface, 65, 115), kCyan);
    EXPECT_EQ(Pixel(surface, 90, 90), kBlue) << "C left the tree";
}

}  // namespace

namespace {

// The system keeps no picture of a layered root across showing and hiding: a presentation made while it was
// hidden, or before it was shown or hidden, is no base for updating only the part rendered since.
TEST(Compositor, ALayeredRootIsPresentedWholeAfterItIsShownOrHidden) {
    struct Case {
        const char* name;
        bool visibleAtFirst;
        std::vector<int> shows;  // ShowWindow commands after the first presentation
        bool whole;
    };
    const Case cases[] = {
        {"presented while shown, nothing since", true, {}, false},
        {"presented while hidden", false, {}, true},
        {"presented while hidden, then shown", false, {SW_SHOW}, true},
        {"presented while shown, then hidden", true, {SW_HIDE}, true},
        {"presented while shown, hidden and shown again", true, {SW_HIDE, SW_SHOWNA}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raii::Window root(Make(nullptr, {60, 60, 160, 120}, kBlue, c.visibleAtFirst ? WS_VISIBLE : 0, WS_EX_LAYERED));
        TSubWndAddType(root.get(), SUB_HDC);
        ASSERT_EQ(TDoInvalidateAndPaint(root.get(), 0, 0, 0, 0), 1);
        for (int show : c.shows) ::ShowWindow(root.get(), show);
        auto* compositor = dynamic_cast<TSubHdc*>(FindSub(root.get(), SUB_HDC));
        ASSERT_TRUE(compositor);
        EXPECT_EQ(c.whole, compositor->PresentsWholeNext());
    }
}

}  // namespace
