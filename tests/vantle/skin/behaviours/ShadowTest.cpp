// The drop shadow on real windows: the shadow window's place, size and z-order, its premultiplied pixels
// fading outward, radius changes, hiding and showing, the region fallback and GDI use.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "ImportPatch.h"
#include "PaintTestWindows.h"
#include "Raii.h"
#include "TSubShadow.h"

using painttest::Make;

namespace {

int Alpha(HDC dc, int x, int y) { return static_cast<int>(painttest::Pixel(dc, x, y) >> 24); }

RECT WindowRect(HWND w) {
    RECT r = {};
    ::GetWindowRect(w, &r);
    return r;
}

SIZE PictureSize(TSubShadow* s) {
    SIZE size = {0, 0};
    if (s && s->shadowDc()) SurfaceBits(s->shadowDc(), &size);
    return size;
}

bool IsBelow(HWND shadow, HWND wnd) { return ::GetWindow(wnd, GW_HWNDNEXT) == shadow; }

// A composed top-level window 200 x 150 painting an opaque colour, with a shadow.
struct Shadowed {
    explicit Shadowed(UINT bits = SUB_HDC | SUB_SHADOW) {
        wnd.reset(Make(nullptr, {100, 100, 300, 250}, 0xFF3366CC, WS_VISIBLE, 0, 0));
        TSubWndAddType(wnd.get(), bits);
        shadow = FindTSubShadow(wnd.get());
    }
    raii::Window wnd;
    TSubShadow* shadow = nullptr;
};

TEST(Shadow, WindowOfTheClassSitsBelowAndReachesTheRadiusBeyondEachEdge) {
    Shadowed s;
    ASSERT_NE(s.shadow, nullptr);
    HWND sw = s.shadow->shadowWnd;
    ASSERT_TRUE(::IsWindow(sw));
    wchar_t name[32] = {};
    ::GetClassNameW(sw, name, 32);
    EXPECT_STREQ(name, L"ShadowWnd");
    const LONG ex = ::GetWindowLongW(sw, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    EXPECT_TRUE(TDoInvalidateShadow(s.wnd.get()));
    EXPECT_TRUE(s.shadow->enabled);
    EXPECT_EQ(PictureSize(s.shadow).cx, 260);
    EXPECT_EQ(PictureSize(s.shadow).cy, 210);
    const RECT r = WindowRect(sw);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 330);
    EXPECT_EQ(r.bottom, 280);
    EXPECT_TRUE(::IsWindowVisible(sw));
    EXPECT_TRUE(IsBelow(sw, s.wnd.get()));
}

TEST(Shadow, PixelsArePremultipliedAndFadeOutward) {
    Shadowed s;
    ASSERT_TRUE(TDoInvalidateShadow(s.wnd.get()));
    HDC dc = s.shadow->shadowDc();
    ASSERT_NE(dc, nullptr);
    SIZE size = PictureSize(s.shadow);
    for (int y = 0; y < size.cy; y += 7)
        for (int x = 0; x < size.cx; x += 7) {
            const DWORD p = painttest::Pixel(dc, x, y);
            const DWORD a = p >> 24;
            ASSERT_LE((p >> 16) & 0xFF, a);
            ASSERT_LE((p >> 8) & 0xFF, a);
            ASSERT_LE(p & 0xFF, a);
        }
    // Nothing under the window's opaque pixels (it spans 30 to 230 in the picture); black at alpha up to 110
    // beyond its edge, falling off across the margin.
    const int row = 105;
    EXPECT_EQ(painttest::Pixel(dc, 130, row), 0u);
    EXPECT_EQ(painttest::Pixel(dc, 30, row), 0u);
    EXPECT_GT(Alpha(dc, 29, row), 0);
    EXPECT_LE(Alpha(dc, 29, row), 110);
    EXPECT_EQ(painttest::Pixel(dc, 29, row) & 0x00FFFFFFu, 0u);
    int last = 256;
    for (int x = 29; x >= 0; x -= 4) {
        const int a = Alpha(dc, x, row);
        EXPECT_LE(a, last) << x;
        last = a;
    }
    EXPECT_GT(Alpha(dc, 29, row), Alpha(dc, 10, row));
    EXPECT_LE(Alpha(dc, 0, 0), 2);
}

TEST(Shadow, FollowsMovesSizesHidingAndShowing) {
    Shadowed s;
    ASSERT_TRUE(TDoInvalidateShadow(s.wnd.get()));
    HWND sw = s.shadow->shadowWnd;
    ::SetWindowPos(s.wnd.get(), nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(sw).left, 120);
    EXPECT_EQ(WindowRect(sw).top, 90);
    ::SetWindowPos(s.wnd.get(), nullptr, 0, 0, 240, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(PictureSize(s.shadow).cx, 300);
    EXPECT_EQ(PictureSize(s.shadow).cy, 160);
    EXPECT_EQ(WindowRect(sw).right - WindowRect(sw).left, 300);
    EXPECT_EQ(WindowRect(sw).bottom - WindowRect(sw).top, 160);

    ::ShowWindow(s.wnd.get(), SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(sw));
    HWND other = Make(nullptr, {0, 0, 50, 50}, 0, WS_VISIBLE);
    ::ShowWindow(s.wnd.get(), SW_SHOWNA);
    EXPECT_TRUE(::IsWindowVisible(sw));
    EXPECT_TRUE(IsBelow(sw, s.wnd.get()));
    // Raising the window brings the shadow along, directly below it.
    ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowPos(s.wnd.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(IsBelow(sw, s.wnd.get()));
    ::DestroyWindow(other);
    // The shadow window goes with the window.
    s.wnd.reset();
    EXPECT_FALSE(::IsWindow(sw));
}

// A window made hidden ahead of its first showing (a tool bar), moved while hidden, and hidden again through
// SetWindowPos: its shadow is shown only while it is.
TEST(Shadow, AHiddenWindowsShadowIsNeverShown) {
    raii::Window wnd(Make(nullptr, {100, 100, 300, 250}, 0xFF3366CC, 0, 0, 0));
    TSubWndAddType(wnd.get(), SUB_HDC | SUB_SHADOW);
    TSubShadow* shadow = FindTSubShadow(wnd.get());
    ASSERT_NE(shadow, nullptr);
    HWND sw = shadow->shadowWnd;
    EXPECT_FALSE(::IsWindowVisible(sw)) << "shown at attaching";
    ::SendMessageW(wnd.get(), WM_INITDIALOG, 0, 0);  // the dialog's initialisation enables the shadow
    ASSERT_TRUE(shadow->enabled);
    ::SetWindowPos(wnd.get(), nullptr, 20, 30, 220, 90, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(::IsWindowVisible(sw)) << "shown by a move of the hidden window";
    ::SetWindowPos(wnd.get(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_TRUE(::IsWindowVisible(sw));
    EXPECT_EQ(WindowRect(sw).left, -10);
    ::SetWindowPos(wnd.get(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    EXPECT_FALSE(::IsWindowVisible(sw)) << "left shown when the window was hidden";
}

TEST(Shadow, PictureIsClearedUnderOpaquePixelsOnlyAndKeptUnderTranslucentOnes) {
    // A translucent window whose left half is covered by an opaque child.
    raii::Window w(Make(nullptr, {100, 100, 300, 250}, 0x803366CC, WS_VISIBLE, 0, 0));
    Make(w.get(), {0, 0, 100, 150}, 0xFF3366CC);
    TSubWndAddType(w.get(), SUB_HDC | SUB_SHADOW);
    ASSERT_TRUE(TDoInvalidateShadow(w.get()));
    HDC dc = FindTSubShadow(w.get())->shadowDc();
    ASSERT_NE(dc, nullptr);
    struct Probe {
        int x, y;
        DWORD expected;
    } probes[] = {
        {30 + 50, 30 + 75, 0u},             // under the opaque child
        {30 + 99, 30 + 10, 0u},             // its last column
        {30 + 150, 30 + 75, 0x6E000000u},   // under the translucent half: the full shadow colour
        {30 + 100, 30 + 75, 0x6E000000u},   // its first column
    };
    for (const Probe& p : probes) EXPECT_EQ(painttest::Pixel(dc, p.x, p.y), p.expected) << p.x << "," << p.y;
}

// The foreground as the shadow sees it, and the calls that would change it, through patched imports: the
// display's own focus events make the real foreground drift here.
HWND g_foreground = nullptr;
std::vector<HWND> g_raised;
intercept::ImportPatch g_getForeground, g_setForeground;

HWND WINAPI FakeGetForegroundWindow() { return g_foreground; }
BOOL WINAPI FakeSetForegroundWindow(HWND wnd) {
    g_raised.push_back(wnd);
    g_foreground = wnd;
    return TRUE;
}

TEST(Shadow, RefreshRaisesTheWindowOnlyWhenItAlreadyIsTheForeground) {
    Shadowed s;
    raii::Window other(Make(nullptr, {400, 400, 450, 450}, 0xFF000000, WS_VISIBLE, WS_EX_LAYERED));
    ASSERT_TRUE(g_getForeground.Install("user32.dll", "GetForegroundWindow",
                                        reinterpret_cast<void*>(&FakeGetForegroundWindow)));
    ASSERT_TRUE(g_setForeground.Install("user32.dll", "SetForegroundWindow",
                                        reinterpret_cast<void*>(&FakeSetForegroundWindow)));
    const struct {
        HWND foreground;
        std::vector<HWND> raised;
    } cases[] = {
        {other.get(), {}},
        {nullptr, {}},
        {s.wnd.get(), {s.wnd.get()}},
    };
    for (const auto& c : cases) {
        g_foreground = c.foreground;
        g_raised.clear();
        EXPECT_TRUE(TDoInvalidateShadow(s.wnd.get()));
        EXPECT_EQ(g_raised, c.raised);
        EXPECT_EQ(g_foreground, c.foreground);
        EXPECT_TRUE(IsBelow(s.shadow->shadowWnd, s.wnd.get()));
    }
    g_getForeground.Remove();
    g_setForeground.Remove();
}

TEST(Shadow, RadiusTakesEffectAtTheNextBuild) {
    Shadowed s;
    ASSERT_TRUE(TDoInvalidateShadow(s.wnd.get()));
    TSubShadowSetRadius(s.wnd.get(), 10);
    EXPECT_EQ(PictureSize(s.shadow).cx, 260);
    // A move before the rebuild keeps the picture where its own margin puts it.
    ::SetWindowPos(s.wnd.get(), nullptr, 110, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(s.shadow->shadowWnd).left, 80);
    ASSERT_TRUE(TDoInvalidateShadow(s.wnd.get()));
    EXPECT_EQ(PictureSize(s.shadow).cx, 220);
    EXPECT_EQ(PictureSize(s.shadow).cy, 170);
    EXPECT_EQ(WindowRect(s.shadow->shadowWnd).left, 100);
    TSubShadowSetRadius(nullptr, 5);  // a window without a shadow: nothing
}

TEST(Shadow, ZeroWidthWindowGetsNoPicture) {
    raii::Window w(Make(nullptr, {10, 10, 10, 60}, 0xFF000000, WS_VISIBLE, 0, 0));
    TSubWndAddType(w.get(), SUB_HDC | SUB_SHADOW);
    TSubShadow* s = FindTSubShadow(w.get());
    ASSERT_NE(s, nullptr);
    TDoInvalidateShadow(w.get());
    EXPECT_EQ(s->shadowDc(), nullptr);
}

TEST(Shadow, WindowThatRendersNothingCastsTheShadowOfItsRegion) {
    Shadowed s(SUB_SHADOW);  // not composed by the library
    ASSERT_NE(s.shadow, nullptr);
    ASSERT_TRUE(TDoInvalidateShadow(s.wnd.get()));
    HDC dc = s.shadow->shadowDc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(painttest::Pixel(dc, 130, 105), 0u);      // nothing under the window
    EXPECT_GT(Alpha(dc, 29, 105), Alpha(dc, 10, 105));  // fading outward from its edge
    EXPECT_GT(Alpha(dc, 29, 105), 0);
    const DWORD p = painttest::Pixel(dc, 25, 105);
    EXPECT_LE((p >> 16) & 0xFF, p >> 24);
}

TEST(Shadow, GdiObjectCountStaysFlatOverRebuildsAndWindowCycles) {
    auto gdi = [] { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); };
    {
        Shadowed warm;
        TDoInvalidateShadow(warm.wnd.get());
    }
    const DWORD start = gdi();
    {
        Shadowed s;
        for (int i = 0; i < 20; ++i) {
            TDoInvalidateShadow(s.wnd.get());
            ::SetWindowPos(s.wnd.get(), nullptr, 100 + i, 100, 200 + i % 7, 150, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    for (int i = 0; i < 6; ++i) {
        Shadowed s(i % 2 ? SUB_SHADOW : SUB_HDC | SUB_SHADOW);
        TDoInvalidateShadow(s.wnd.get());
    }
    EXPECT_EQ(gdi(), start);
}

}  // namespace
