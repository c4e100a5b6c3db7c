// The dialog and frame skin on real windows: drawing objects per style, caption buttons rendered and
// clicked, the own scroll bars behind the system's scroll functions, thumb geometry, wheel and drag.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <climits>
#include <string>
#include <vector>

#include "ProgramDir.h"
#include "AppTheme.h"
#include "Module.h"
#include "PaintTestWindows.h"
#include "Raii.h"
#include "ScrollReplacements.h"
#include "TDrawManager.h"
#include "TSub.h"
#include "TSubHdc.h"
#include "TWnd.h"
#include "VantleApi.h"
#include "VantleApp.h"

namespace {

// Calls through this module's import slots, out of line so that no earlier read of a slot is reused.
__attribute__((noinline, noipa)) int CallSetScrollInfo(HWND w, int bar, const SCROLLINFO* si) {
    // The window, bar and structure are passed on unchanged, with redraw on. The result is
    // whatever the slot's current target returns, so one call reaches the system or the
    // replacement depending on what is installed.
    return ::SetScrollInfo(w, bar, si, TRUE);
}
__attribute__((noinline, noipa)) BOOL CallGetScrollInfo(HWND w, int bar, SCROLLINFO* si) { return ::GetScrollInfo(w, bar, si); }
__attribute__((noinline, noipa)) int CallSetScrollPos(HWND w, int bar, int pos) { return ::SetScrollPos(w, bar, pos, TRUE); }
__attribute__((noinline, noipa)) int CallGetScrollPos(HWND w, int bar) { return ::GetScrollPos(w, bar); }
// The same read from inside the system's common controls.
__attribute__((noinline, noipa)) int Comctl32GetScrollPos(HWND w, int bar) {
    using Fn = int(WINAPI*)(HWND, int);
    // The cast goes through void* because a direct cast from FARPROC to a different function
    // pointer type draws a compiler warning.
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"comctl32.dll"), "FlatSB_GetScrollPos")));
    // If the export is missing the answer is -1, which no expectation here accepts, so the absence
    // shows up as a failed comparison instead of a call through null.
    return fn ? fn(w, bar) : -1;
}

// Builds a structure with every field marked valid. A test that wants a partial update narrows
// fMask afterwards, and then the fields outside the mask carry no meaning.
SCROLLINFO Info(int min, int max, UINT page, int pos) { return {sizeof(SCROLLINFO), SIF_ALL, min, max, page, pos, 0}; }

// A top-level host (one per test: destroying top-level windows is slow here) holding skinned dialogs.
class TWndTest : public testing::Test {
protected:
    // The class is bound to its skin and the subclassing started before any dialog exists, because
    // the tests look the skin up straight after creating a window and never attach one to a dialog
    // by hand.
    void SetUp() override {
        ::LoadLibraryW(L"comctl32.dll");
        ASSERT_TRUE(BindSkin(L"#32770", NewTWnd));
        ASSERT_TRUE(TSubApp(nullptr));
        host_.reset(::CreateWindowExW(0, painttest::ClassName(), L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                      nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host_);
    }
    // The scroll functions are restored first, whether or not the test installed them. The dialogs
    // go before the host because destroying a parent also destroys its children, which would leave
    // the wrappers in dialogs_ holding dead handles. Subclassing ends once the windows are gone.
    void TearDown() override {
        RemoveScrollReplacements();
        dialogs_.clear();
        host_.reset();
        ExitSubclassing();
    }
    // A "#32770" child of the host made in this (registered) module; its skin, or null.
    HWND Dialog(DWORD style, int w = 300, int h = 200) {
        HWND wnd = ::CreateWindowExW(0, L"#32770", L"Dialog", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h,
                                     host_.get(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The fixture owns the window from here on. The caller gets the bare handle and finds the
        // skin with FindTWnd; a failed creation adds nothing to the list.
        if (wnd) dialogs_.emplace_back(wnd);
        return wnd;
    }
    // Declared before dialogs_, so that member destruction, which runs in reverse order, also
    // takes the dialogs down before their parent.
    raii::Window host_;
    std::vector<raii::Window> dialogs_;
};

// Maps both an id of 0 and an id the manager does not know to kind 0, so a table can expect 0 for
// an object that must not exist without looking up a null pointer.
int KindOf(int id) {
    TDraw* d = id ? DrawManager().Find(id) : nullptr;
    return d ? d->kind : 0;
}

int CountKind(HWND wnd, int kind) {
    int n = 0;
    for (TDraw* d : DrawManager().List(wnd)) n += d->kind == kind;
    return n;
}

TEST_F(TWndTest, DrawingObjectsFollowTheStyle) {
    // One window style and the drawing objects it must produce. The flags are compared with the
    // ids held by the skin, where 0 means that the object was not made.
    struct Case {
        DWORD style;
        bool min, max, close, border, text;
    };
    const Case cases[] = {
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true, true, true, true},
        {WS_CAPTION | WS_SYSMENU, false, false, true, true, true},
        {WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, false, false, false, true, true},  // no system menu
        {WS_BORDER, false, false, false, true, false},
        {0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style);
        HWND wnd = Dialog(c.style);
        ASSERT_TRUE(wnd);
        TWnd* skin = FindTWnd(wnd);
        ASSERT_TRUE(skin);
        EXPECT_EQ(LastAttachedSub(wnd), skin);
        // None of the styles in the table asks for WS_CLIPCHILDREN, so finding it here shows that
        // skinning added it.
        EXPECT_TRUE(::GetWindowLongW(wnd, GWL_STYLE) & WS_CLIPCHILDREN);
        EXPECT_EQ(KindOf(skin->minId), c.min ? kDrawMin : 0);
        EXPECT_EQ(KindOf(skin->maxId), c.max ? kDrawMax : 0);
        EXPECT_EQ(KindOf(skin->closeId), c.close ? kDrawClose : 0);
        EXPECT_EQ(KindOf(skin->borderId), c.border ? kDrawBorder : 0);
        EXPECT_EQ(KindOf(skin->textId), c.text ? kDrawWndText : 0);
        // The image object comes and goes with the caption text: one for a window with a caption,
        // none for a window with only a border or nothing.
        EXPECT_EQ(CountKind(wnd, kDrawImageKind), c.text ? 1 : 0);
    }
    // Buttons in the order minimize, maximize, close, right-aligned in the caption.
    TWnd* skin = FindTWnd(dialogs_[0].get());
    ::SendMessageW(dialogs_[0].get(), WM_SIZE, 0, 0);
    // In client coordinates the window's top edge is negative by the height of the area above the
    // client, so -w.top is the button height. The width is one and a half times that: 30 pixels
    // high gives 45 wide.
    const RECT w = WindowRectInClient(dialogs_[0].get());
    const int h = -w.top, bw = h * 3 / 2;
    const RECT close = DrawManager().GetRect(skin->closeId), max = DrawManager().GetRect(skin->maxId),
               min = DrawManager().GetRect(skin->minId);
    EXPECT_EQ(close.right, w.right);
    EXPECT_EQ(close.left, w.right - bw);
    EXPECT_EQ(close.top, w.top);
    EXPECT_EQ(max.right, close.left);
    EXPECT_EQ(min.right, max.left);

    // Dropping the wrapper destroys the window. The handle value is kept only as a lookup key, to
    // show that the skin is no longer registered for it.
    HWND gone = dialogs_.back().get();
    dialogs_.pop_back();
    EXPECT_EQ(FindTWnd(gone), nullptr);
}

TEST_F(TWndTest, DialogFromATemplateIsSkinned) {
    // An in-memory dialog template: the header with no items, then three zero words for no menu,
    // the standard dialog class and an empty title. DLGTEMPLATE is packed to 18 bytes, so the
    // words follow it without a gap, as the dialog manager requires.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tpl = {{WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, 0, 0, 0, 0, 100, 60}, 0, 0, 0};
    HWND dlg = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &tpl.t, host_.get(),
                                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(dlg);
    dialogs_.emplace_back(dlg);
    TWnd* skin = FindTWnd(dlg);
    ASSERT_TRUE(skin);
    EXPECT_EQ(KindOf(skin->closeId), kDrawClose);
    EXPECT_EQ(KindOf(skin->maxId), kDrawMax);
    // The template's style has a maximize box but no minimize box, so this id must stay at 0.
    EXPECT_EQ(skin->minId, 0);
}

// Renders the dialog's whole window rectangle; pixel (0, 0) is the window's top-left corner.
raii::SurfaceDc Render(HWND wnd, RECT* windowRect) {
    *windowRect = WindowRectInClient(wnd);
    // The surface covers the whole window, caption and border included. Painting also computes the
    // scroll bar and thumb rectangles, so tests call this function just to bring the layout up to
    // date after changing a position.
    raii::SurfaceDc surface(
        CreateSurfaceDC(nullptr, windowRect->right - windowRect->left, windowRect->bottom - windowRect->top));
    TPaintHDC(wnd, surface.get(), RECT{}, 0);
    return surface;
}

TEST_F(TWndTest, ButtonsAndBorderRenderWhereTheyLieAndFollowHoverAndPress) {
    HWND wnd = Dialog(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    ASSERT_TRUE(wnd);
    ::SendMessageW(wnd, WM_SIZE, 0, 0);
    TWnd* skin = FindTWnd(wnd);
    const DWORD app = painttest::Premultiply(GetAppColor());
    const RECT close = DrawManager().GetRect(skin->closeId);
    // The sample point lies two pixels in from the button's corner, so the button must be wider
    // than that for the point to mean anything.
    ASSERT_GT(close.right - close.left, 4);
    // Filled by Render and captured by reference in the lambda below, so a surface must be
    // rendered before a point is converted with it.
    RECT w;
    // A point inside the close button off its glyph, in surface coordinates; the middle of the left border.
    auto at = [&](const RECT& r) { return POINT{r.left + 2 - w.left, r.top + 2 - w.top}; };
    {
        raii::SurfaceDc s = Render(wnd, &w);
        EXPECT_EQ(painttest::Pixel(s.get(), 0, (w.bottom - w.top) / 2), app);  // active border
        EXPECT_EQ(painttest::Pixel(s.get(), at(close).x, at(close).y) >> 24, 0u);  // normal: no fill
    }
    // The system's hit test before each mouse message: the button lights up and answers client.
    POINT centre = {(close.left + close.right) / 2, (close.top + close.bottom) / 2};
    // WM_NCHITTEST carries screen coordinates while the button messages carry client coordinates,
    // so the same point is kept in both forms.
    POINT screen = centre;
    ::ClientToScreen(wnd, &screen);
    LRESULT hit = ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // The client answer makes the system deliver ordinary button messages instead of non-client
    // ones. The button that was really hit is remembered in hitCode.
    EXPECT_EQ(hit, HTCLIENT);
    EXPECT_EQ(skin->hitCode, HTCLOSE);
    EXPECT_EQ(DrawManager().Find(skin->closeId)->state, kStateHover);
    {
        raii::SurfaceDc s = Render(wnd, &w);
        // The hover fill is translucent: 255 * 618 / 1000 is 157 in integer arithmetic, and the
        // unpressed, unhovered button above had an alpha of 0.
        EXPECT_EQ(painttest::Pixel(s.get(), at(close).x, at(close).y) >> 24, 0xFFu * 618 / 1000);
    }
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(DrawManager().Find(skin->closeId)->state, kStatePressed);
    {
        raii::SurfaceDc s = Render(wnd, &w);
        EXPECT_EQ(painttest::Pixel(s.get(), at(close).x, at(close).y), app);
    }
    // The mouse leaving resets the button.
    ::SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(DrawManager().Find(skin->closeId)->state, 0u);
    EXPECT_EQ(skin->hitCode, 0);
    EXPECT_FALSE(skin->pressed);

    // Deactivation hides the border.
    ::SendMessageW(wnd, WM_ACTIVATE, WA_INACTIVE, 0);
    // State 8 is the border's inactive state, in which the pixel that held the application colour
    // becomes fully transparent. Activation brings the state back to 0.
    EXPECT_EQ(DrawManager().Find(skin->borderId)->state, 8u);
    {
        raii::SurfaceDc s = Render(wnd, &w);
        EXPECT_EQ(painttest::Pixel(s.get(), 0, (w.bottom - w.top) / 2) >> 24, 0u);
    }
    ::SendMessageW(wnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(DrawManager().Find(skin->borderId)->state, 0u);
}

TEST_F(TWndTest, AClickOnACaptionButtonPostsItsSystemCommand) {
    HWND wnd = Dialog(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    ASSERT_TRUE(wnd);
    ::SendMessageW(wnd, WM_SIZE, 0, 0);
    TWnd* skin = FindTWnd(wnd);
    // A drawing object to press, where the button is let go, and the system command that must then
    // be waiting in the queue.
    struct Case {
        int id;
        bool releaseInside;
        WPARAM command;  // 0: nothing posted
    };
    const Case cases[] = {
        {skin->closeId, true, SC_CLOSE},
        {skin->maxId, true, SC_MAXIMIZE},
        {skin->minId, true, SC_MINIMIZE},
        {skin->closeId, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.releaseInside);
        const RECT r = DrawManager().GetRect(c.id);
        POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, screen = centre;
        ::ClientToScreen(wnd, &screen);
        ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        // Point (150, 150) is in the client area of the 300 by 200 dialog, well away from the
        // caption. Letting go there must cancel the click, as it does for a native button.
        const int upX = c.releaseInside ? centre.x : 150, upY = c.releaseInside ? centre.y : 150;
        ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(upX, upY));
        MSG msg;
        // The filter picks out the posted command alone, and removing it keeps it from being
        // dispatched or counted for the next case. Otherwise the SC_CLOSE of the first case could
        // close the dialog the others still need.
        const bool posted = ::PeekMessageW(&msg, wnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) != 0;
        EXPECT_EQ(posted, c.command != 0);
        if (posted) {
            EXPECT_EQ(msg.wParam, c.command);
        }
        ::SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    }
    // The maximize button of a maximized window restores it.
    ::ShowWindow(wnd, SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(wnd));
    // Maximizing moves the buttons, so the rectangle is read again; the one from the loop above
    // would point at the old place.
    const RECT r = DrawManager().GetRect(skin->maxId);
    POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, screen = centre;
    ::ClientToScreen(wnd, &screen);
    EXPECT_EQ(::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLIENT);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    MSG msg;
    // This must be an assertion that stops the test, since msg is not filled in when no message is
    // found.
    ASSERT_TRUE(::PeekMessageW(&msg, wnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_RESTORE));
}

TEST_F(TWndTest, SystemScrollFunctionsAnswerFromTheOwnBarsOfSkinnedWindowsOnly) {
    // Must come before the first Call... function, because those calls go through the import slots
    // that this step redirects.
    ASSERT_TRUE(InstallScrollReplacements());
    HWND wnd = Dialog(WS_CAPTION);
    ASSERT_TRUE(wnd);
    TWnd* skin = FindTWnd(wnd);
    RECT before;
    ::GetClientRect(wnd, &before);

    SCROLLINFO si = Info(0, 100, 100, 0);
    EXPECT_EQ(CallSetScrollInfo(wnd, SB_VERT, &si), 0);
    RECT client;
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(client.right, before.right);  // page == range: not shown, no strip
    si = Info(0, 101, 100, 0);
    CallSetScrollInfo(wnd, SB_VERT, &si);
    ::GetClientRect(wnd, &client);
    // A bar is shown once the range exceeds the page, here 101 against 100, and it then takes a
    // strip 9 pixels wide from the client area. With 100 against 100 the client kept its full
    // width.
    EXPECT_EQ(client.right, before.right - 9);
    EXPECT_EQ(::GetScrollPos(wnd, SB_VERT), 0);

    si = Info(0, 100, 30, 90);
    CallSetScrollInfo(wnd, SB_VERT, &si);
    // The position asked for was 90, but the last full page starts at 100 - 30 = 70.
    EXPECT_EQ(skin->vertical.nPos, 70);  // cut to maximum - page
    EXPECT_EQ(CallGetScrollPos(wnd, SB_VERT), 70);
    EXPECT_EQ(Comctl32GetScrollPos(wnd, SB_VERT), 70);  // the system's own modules see the bars too
    // The return value is the position held before the call, 70, while the new one, 90, is stored
    // as given. Only setting through the structure cut it to the last page.
    EXPECT_EQ(CallSetScrollPos(wnd, SB_VERT, 90), 70);
    EXPECT_EQ(CallGetScrollPos(wnd, SB_VERT), 90);  // no clamping here
    EXPECT_EQ(CallGetScrollPos(wnd, SB_CTL), 0);
    EXPECT_EQ(CallSetScrollPos(wnd, SB_CTL, 5), 0);

    SCROLLINFO out = {sizeof(out), SIF_ALL};
    ASSERT_TRUE(CallGetScrollInfo(wnd, SB_VERT, &out));
    EXPECT_EQ(out.nMax, 100);
    EXPECT_EQ(out.nPage, 30u);
    EXPECT_EQ(out.nPos, 90);
    // SCROLLINFO is seven 4-byte fields, 28 bytes, so a size of 20 is too short to be a valid
    // structure and the query must be refused.
    out.cbSize = 20;
    EXPECT_FALSE(CallGetScrollInfo(wnd, SB_VERT, &out));
    out.cbSize = sizeof(out);
    EXPECT_FALSE(CallGetScrollInfo(wnd, SB_CTL, &out));
    EXPECT_FALSE(CallGetScrollInfo(wnd, SB_VERT, nullptr));

    // Horizontal bar and a bar that stops being shown.
    si = Info(0, 500, 100, 50);
    CallSetScrollInfo(wnd, SB_HORZ, &si);
    EXPECT_EQ(CallGetScrollPos(wnd, SB_HORZ), 50);
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(client.bottom, before.bottom - 9);
    si = Info(0, 50, 100, 0);
    // With this mask the structure's position is ignored, so the result depends on the 50 held
    // from before. The maximum less the page is now 50 - 100, below zero, and the held position
    // must fall to 0 rather than go negative.
    si.fMask = SIF_RANGE | SIF_PAGE;
    CallSetScrollInfo(wnd, SB_HORZ, &si);
    EXPECT_EQ(CallGetScrollPos(wnd, SB_HORZ), 0);
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(client.bottom, before.bottom);

    // A system list view whose own code sets its scroll bars, once skinned, sets these bars.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    raii::Window list(::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 150, 80,
                                        host_.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(list);
    // SetUp binds only the dialog class, so this list view is attached by hand. That happens
    // before the column and rows are added, so that the control's own scroll updates already find
    // a skin.
    auto* listSkin = new TWnd;
    ASSERT_TRUE(listSkin->Attach(list.get(), TSubWndProc));
    LVCOLUMNW col = {LVCF_WIDTH, 0, 100};
    ::SendMessageW(list.get(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    // Fifty rows cannot fit in a window 80 pixels high, which forces the control to set a vertical
    // range.
    for (int i = 0; i < 50; ++i) {
        LVITEMW item = {LVIF_TEXT, i};
        item.pszText = const_cast<wchar_t*>(L"row");
        ::SendMessageW(list.get(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_GT(listSkin->vertical.nMax, 0);
    // SystemGetScrollInfo goes past the replacements to the real function. An empty range there,
    // beside a filled one in the skin, shows that the control's update was diverted and not merely
    // copied.
    SCROLLINFO sys = {sizeof(sys), SIF_RANGE};
    SystemGetScrollInfo(list.get(), SB_VERT, &sys);
    EXPECT_EQ(sys.nMax, 0);  // the system bar was never set
    list.reset();

    // Showing a bar raises the window to the top of its siblings without activating anything.
    HWND other = Dialog(WS_CAPTION);
    ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // GW_CHILD gives the topmost child, so this fixes the starting order that the next call has to
    // change.
    ASSERT_EQ(::GetWindow(host_.get(), GW_CHILD), other);
    HWND active = ::GetActiveWindow();
    // The horizontal bar was hidden by the earlier update, so this is a change from hidden to
    // shown, the event that raises the window.
    si = Info(0, 500, 100, 0);
    CallSetScrollInfo(wnd, SB_HORZ, &si);
    EXPECT_EQ(::GetWindow(host_.get(), GW_CHILD), wnd);
    EXPECT_EQ(::GetActiveWindow(), active);

    // An unskinned window is answered by the system.
    raii::Window plain(::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VSCROLL, 0, 0, 50, 50, host_.get(),
                                         nullptr, nullptr, nullptr));
    si = Info(0, 100, 10, 30);
    CallSetScrollInfo(plain.get(), SB_VERT, &si);
    // The Static class has no skin, so the replacement passes the call on and the value is found
    // in the system's own bar.
    EXPECT_EQ(SystemGetScrollPos(plain.get(), SB_VERT), 30);
    EXPECT_EQ(CallGetScrollPos(plain.get(), SB_VERT), 30);

    // After the library's exit step the system's functions are back.
    CVantleApp app;
    app.ExitInstance();
    EXPECT_FALSE(ScrollReplacementsInstalled());
    // The replacements are gone, so this reaches the dialog's system bar, whose previous position
    // is 0 because it was never set. The skin keeps its 90, which shows that the two are separate
    // stores.
    EXPECT_EQ(CallSetScrollPos(wnd, SB_VERT, 10), 0);  // the system's bar of the dialog
    EXPECT_EQ(skin->vertical.nPos, 90);
}

// Taking the address reads the import slot at run time, so the module that contains the result
// tells who currently answers this function.
__attribute__((noinline, noipa)) void* ImportedGetScrollPos() { return reinterpret_cast<void*>(&::GetScrollPos); }

std::wstring DllPath() { return ProgramDirFile(L"Vantle.dll"); }

TEST(TWndLibrary, LoadingTheLibraryReplacesTheScrollFunctionsAndUnloadingRestoresThem) {
    HINSTANCE user32 = ::GetModuleHandleW(L"user32.dll");
    // The starting point: without the library the slot leads to the system. The later checks mean
    // nothing unless this holds.
    ASSERT_EQ(classlib::ModuleOfAddress(ImportedGetScrollPos()), user32);
    HMODULE dll = ::LoadLibraryW(DllPath().c_str());
    ASSERT_TRUE(dll);
    EXPECT_EQ(classlib::ModuleOfAddress(ImportedGetScrollPos()), dll);
    // The function is fetched by ordinal, not by name, so the test depends on the library's export
    // numbering staying the same.
    auto setVirCap = reinterpret_cast<void (*)(HWND)>(reinterpret_cast<void*>(::GetProcAddress(dll, MAKEINTRESOURCEA(1012))));
    ASSERT_TRUE(setVirCap);
    raii::Window plain(::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VSCROLL, 0, 0, 50, 50, nullptr, nullptr,
                                         nullptr, nullptr));
    setVirCap(plain.get());  // no skin: nothing
    SCROLLINFO si = Info(0, 100, 10, 30);
    CallSetScrollInfo(plain.get(), SB_VERT, &si);
    EXPECT_EQ(CallGetScrollPos(plain.get(), SB_VERT), 30);  // passed to the system
    ::FreeLibrary(dll);
    // The slot must be back before the library's code is gone; a slot still pointing into it would
    // crash the next scroll call in this process.
    EXPECT_EQ(classlib::ModuleOfAddress(ImportedGetScrollPos()), user32);
    // The 30 was set while the library was loaded and is still readable after it is gone, so it
    // was stored by the system and not in the library.
    EXPECT_EQ(CallGetScrollPos(plain.get(), SB_VERT), 30);
}

TEST(TWndGeometry, ThumbSpansAndPositionsWithoutOverflow) {
    // Inputs and expected results of ThumbSpan. The start is position * length / maximum and the
    // size is page * length / maximum, so the first row gives 10 * 200 / 100 = 20 and 30 * 200 /
    // 100 = 60.
    struct Case {
        int min, max;
        UINT page;
        int pos, length;
        bool thumb;
        int start, size;
    };
    // The last two rows need products wider than 32 bits: INT_MAX / 2 * 1000 / INT_MAX rounds down
    // to 499, and a page of 0xFFFFFFFF gives a size of 2000, twice the track. The size is not
    // limited to the length.
    const Case cases[] = {
        {0, 100, 30, 10, 200, true, 20, 60},
        {0, 0, 0, 0, 200, false, 0, 0},          // no range
        {0, 100, 30, 10, 0, false, 0, 0},        // no length
        {0, -5, 0, 0, 100, false, 0, 0},         // negative maximum
        {0, 100, 500, 0, 100, true, 0, 500},     // page larger than the range (a bar not shown)
        {0, INT_MAX, INT_MAX / 2, INT_MAX / 2, 1000, true, 499, 499},
        {0, INT_MAX, 0xFFFFFFFFu, INT_MAX, 1000, true, 1000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.page << " " << c.pos << " " << c.length);
        SCROLLINFO si = Info(c.min, c.max, c.page, c.pos);
        // Starting values that no row expects, so an output left unwritten fails the comparison.
        int start = -1, size = -1;
        EXPECT_EQ(TWnd::ThumbSpan(si, c.length, &start, &size), c.thumb);
        if (c.thumb) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(size, c.size);
        }
    }
    SCROLLINFO huge = Info(0, INT_MAX, 10, 0);
    int p = 0;
    // The reverse of ThumbSpan: an offset along the track becomes a position. Halfway along, 500
    // of 1000, gives half of INT_MAX, though the product in between does not fit in an int.
    ASSERT_TRUE(TWnd::PositionAt(huge, 500, 1000, &p));
    EXPECT_EQ(p, INT_MAX / 2);
    // Without a range or without a length there is nothing to divide by, so the function reports
    // failure.
    EXPECT_FALSE(TWnd::PositionAt(Info(0, 0, 0, 0), 5, 100, &p));
    EXPECT_FALSE(TWnd::PositionAt(Info(0, 100, 0, 0), 5, 0, &p));
    EXPECT_TRUE(TWnd::Shown(Info(0, 101, 100, 0)));
    EXPECT_FALSE(TWnd::Shown(Info(0, 100, 100, 0)));
    // The widest possible range is exactly 0xFFFFFFFF, equal to the page, so the bar is not shown.
    // Subtracting the limits as plain ints would overflow here.
    EXPECT_TRUE(TWnd::Shown(Info(INT_MIN, INT_MAX, 0xFFFFFFFFu, 0)) == false);
}

// Posted WM_VSCROLL / WM_HSCROLL with SB_ENDSCROLL; counts and empties them.
int TakeScrolls(HWND wnd, UINT msg) {
    int n = 0;
    MSG m;
    // Filtering on one message value lets a test count the vertical and horizontal notifications
    // separately. The skin names its own window in lParam, where a scroll bar control would put
    // its handle.
    while (::PeekMessageW(&m, wnd, msg, msg, PM_REMOVE)) {
        EXPECT_EQ(LOWORD(m.wParam), SB_ENDSCROLL);
        EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(wnd));
        ++n;
    }
    return n;
}

// Mouse messages that are sent instead of typed do not change the thread's key state, so a drag
// test has to set it as well. The whole table is read first so that the other keys keep their
// state.
void SetLeftButton(bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

TEST_F(TWndTest, TrackClicksWheelAndThumbDragMoveThePosition) {
    HWND wnd = Dialog(WS_CAPTION, 300, 200);
    ASSERT_TRUE(wnd);
    TWnd* skin = FindTWnd(wnd);
    SCROLLINFO si = Info(0, 100, 30, 10);
    // Index 1 is the vertical bar and 0 the horizontal one. The skin is called directly, so this
    // test does not need the scroll replacements.
    skin->SetScrollBar(1, &si);
    RECT client, w;
    ::GetClientRect(wnd, &client);
    // Measured after the bar appeared, so the strip is already taken off. The bar and thumb
    // rectangles are in client coordinates and lie beyond W.
    const int H = client.bottom, W = client.right;
    Render(wnd, &w);  // lays the bar and thumb out
    EXPECT_EQ(skin->verticalBarRect.left, W + 2);
    EXPECT_EQ(skin->verticalBarRect.right, W + 11);
    EXPECT_EQ(skin->verticalThumbRect.top, 10 * H / 100);
    EXPECT_EQ(skin->verticalThumbRect.bottom - skin->verticalThumbRect.top, 30 * H / 100);
    {
        raii::SurfaceDc s = Render(wnd, &w);
        const int tx = (skin->verticalThumbRect.left + skin->verticalThumbRect.right) / 2 - w.left;
        const int ty = (skin->verticalThumbRect.top + skin->verticalThumbRect.bottom) / 2 - w.top;
        EXPECT_EQ(painttest::Pixel(s.get(), tx, ty), painttest::Premultiply(GetAppColor()));
    }
    // A press on the bar answers the border code.
    POINT bar = {W + 6, H - 2};
    ::ClientToScreen(wnd, &bar);
    // The border answer makes presses on the bar arrive as non-client messages, which is why the
    // clicks below use WM_NCLBUTTONDOWN.
    EXPECT_EQ(::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(bar.x, bar.y)), HTBORDER);
    EXPECT_EQ(skin->hitCode, 7);

    auto pressAt = [&](int p) {  // client y where the track click gives p, beside the thumb's column
        // Rounds up so that the skin's rounding down returns to p. With H = 150 and p = 95 the y
        // is 143, and 143 * 100 / 150 is 95 again; rounding down to 142 would give 94.
        POINT pt = {W + 10, (p * H + 99) / 100};
        ::ClientToScreen(wnd, &pt);
        ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(wnd, WM_NCLBUTTONUP, HTBORDER, MAKELPARAM(pt.x, pt.y));
    };
    struct Click {
        int start, p, expected;
    };
    // A press past the thumb puts the page's end at the point, 95 - 30 = 65. A press before it
    // puts the page's start there, 5. A press level with the thumb, 50 within 40 to 70, leaves the
    // position alone but still posts one message.
    const Click clicks[] = {{10, 95, 65}, {40, 5, 5}, {40, 50, 40}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.p);
        // Writing the field directly does not move the thumb rectangle, so the render that follows
        // is needed before the press is compared with it.
        skin->vertical.nPos = c.start;
        Render(wnd, &w);
        pressAt(c.p);
        EXPECT_EQ(skin->vertical.nPos, c.expected);
        EXPECT_EQ(TakeScrolls(wnd, WM_VSCROLL), 1);
        // dragState 2 means that nothing is being dragged; 1 stands for the vertical thumb and 0
        // for the horizontal one, so 0 is not the idle value.
        EXPECT_EQ(skin->dragState, 2);
    }

    // Wheel: a twentieth of the range per notch, within 0 ... maximum - page.
    skin->vertical.nPos = 0;
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(skin->vertical.nPos, 5);
    EXPECT_EQ(TakeScrolls(wnd, WM_VSCROLL), 1);
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(skin->vertical.nPos, 0);
    // Two notches up were sent, but the first already went from 5 to 0. The second changed nothing
    // and so posted nothing.
    EXPECT_EQ(TakeScrolls(wnd, WM_VSCROLL), 1);
    skin->vertical.nPos = 68;
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    // A step of 5 from 68 would reach 73, which is cut to the last page at 100 - 30 = 70.
    EXPECT_EQ(skin->vertical.nPos, 70);
    si = Info(0, 19, 10, 0);
    skin->SetScrollBar(1, &si);
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    // A twentieth of 19 is 0 in integer arithmetic, so a notch cannot move such a short range.
    EXPECT_EQ(skin->vertical.nPos, 0);  // step 0
    // Empties the queue, which still holds the message from the notch that went from 68 to 70, so
    // that the drag below starts counting from nothing.
    TakeScrolls(wnd, WM_VSCROLL);

    // Thumb drag: grabbed in the thumb, moved above the top and past the bottom.
    si = Info(0, 100, 30, 20);
    skin->SetScrollBar(1, &si);
    Render(wnd, &w);
    const RECT thumb = skin->verticalThumbRect;
    POINT grab = {W + 6, thumb.top + 3};
    ::ClientToScreen(wnd, &grab);
    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(grab.x, grab.y));
    EXPECT_EQ(skin->dragState, 1);
    // The distance from the thumb's top to the pointer. It is subtracted on each move, so the
    // thumb does not jump to the pointer when it is grabbed.
    EXPECT_EQ(skin->grabOffset, 3);
    EXPECT_EQ(::GetCapture(), wnd);
    SetLeftButton(true);
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(W + 6, thumb.top + 3 + H / 10));
    // The pointer moved by H / 10, so the thumb's top is now thumb.top + H / 10. With H = 150 the
    // top was 30 and becomes 45, which gives 45 * 100 / 150 = 30.
    EXPECT_EQ(skin->vertical.nPos, static_cast<int>(static_cast<long long>(thumb.top + H / 10) * 100 / H));
    EXPECT_EQ(TakeScrolls(wnd, WM_VSCROLL), 1);
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(W + 6, -50 & 0xFFFF));
    // The pointer is above the client area, so its y has to be read as a signed 16-bit value. Read
    // as unsigned it would be a large number and the thumb would run to the other end.
    EXPECT_EQ(skin->vertical.nPos, 0);
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(W + 6, H + 80));
    EXPECT_EQ(skin->vertical.nPos, 70);
    TakeScrolls(wnd, WM_VSCROLL);
    // The key table belongs to the thread and outlives the test, so a button left down would leak
    // into later ones.
    SetLeftButton(false);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(W + 6, H));
    EXPECT_EQ(skin->dragState, 2);
    EXPECT_NE(::GetCapture(), wnd);
    ::SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(W + 6, 0));
    EXPECT_EQ(skin->vertical.nPos, 70);  // no drag any more

    // A bar without range gets no thumb and a track press changes nothing.
    skin->vertical = Info(-50, -10, 0, 0);
    Render(wnd, &w);
    EXPECT_TRUE(::IsRectEmpty(&skin->verticalThumbRect));
    POINT track = {W + 6, H / 2};
    ::ClientToScreen(wnd, &track);
    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(track.x, track.y));
    EXPECT_EQ(skin->vertical.nPos, 0);
    TakeScrolls(wnd, WM_VSCROLL);
}

TEST_F(TWndTest, TheHorizontalBarWorksAloneThroughWheelTrackAndDrag) {
    HWND wnd = Dialog(WS_CAPTION, 300, 200);
    ASSERT_TRUE(wnd);
    TWnd* skin = FindTWnd(wnd);
    SCROLLINFO si = Info(0, 200, 50, 0);
    skin->SetScrollBar(0, &si);
    RECT client, w;
    ::GetClientRect(wnd, &client);
    const int W = client.right, H = client.bottom;
    Render(wnd, &w);
    EXPECT_EQ(skin->horizontalBarRect.top, H + 2);
    // The thumb covers the page's share of the range, 50 of 200, a quarter of the track.
    EXPECT_EQ(skin->horizontalThumbRect.right - skin->horizontalThumbRect.left, 50 * W / 200);
    ::SendMessageW(wnd, WM_MOUSEHWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    // A twentieth of the range of 200 is 10. The counts that follow show that the horizontal wheel
    // notifies the horizontal bar alone.
    EXPECT_EQ(skin->horizontal.nPos, 10);
    EXPECT_EQ(TakeScrolls(wnd, WM_HSCROLL), 1);
    EXPECT_EQ(TakeScrolls(wnd, WM_VSCROLL), 0);
    // A press near the far end of the track moves the page's end to the point.
    Render(wnd, &w);
    POINT pt = {W - 1, H + 10};
    ::ClientToScreen(wnd, &pt);
    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(pt.x, pt.y));
    // With W = 280 the point maps to 279 * 200 / 280 = 199, and taking off the page of 50 gives
    // 149.
    EXPECT_EQ(skin->horizontal.nPos, (W - 1) * 200 / W - 50);
    EXPECT_EQ(TakeScrolls(wnd, WM_HSCROLL), 1);
    // A drag of the thumb back to the start.
    Render(wnd, &w);
    POINT grab = {skin->horizontalThumbRect.left + 4, H + 6};
    ::ClientToScreen(wnd, &grab);
    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(grab.x, grab.y));
    EXPECT_EQ(skin->dragState, 0);
    SetLeftButton(true);
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, H + 6));
    SetLeftButton(false);
    // The pointer is at x = 2 but holds the thumb 4 pixels in, so the thumb's start would be -2
    // and is held at 0.
    EXPECT_EQ(skin->horizontal.nPos, 0);
    EXPECT_EQ(TakeScrolls(wnd, WM_HSCROLL), 1);
    ::SendMessageW(wnd, WM_NCLBUTTONUP, HTBORDER, 0);
    // Here a non-client release ends the drag, where the vertical test used a client one. Both
    // must reset the state and give up the capture.
    EXPECT_EQ(skin->dragState, 2);
    EXPECT_NE(::GetCapture(), wnd);
}

TEST_F(TWndTest, VirtualCaptionReservesAStripAndKeepsActivation) {
    HWND wnd = Dialog(0);
    ASSERT_TRUE(wnd);
    RECT before, after;
    ::GetClientRect(wnd, &before);
    HWND active = ::GetActiveWindow();
    TWndSetVirCap(wnd);
    TWndSetVirCap(nullptr);  // nothing for a window without a skin
    TWndSetVirCap(host_.get());
    ::GetClientRect(wnd, &after);
    // The strip for the virtual caption is 25 pixels high, taken from the client height of a
    // window that has no real caption.
    EXPECT_EQ(after.bottom, before.bottom - 25);
    EXPECT_TRUE(FindTWnd(wnd)->virtualCaption);
    // A dialog of style 0 starts without text or image objects, as the style table above shows, so
    // both were made by the call.
    EXPECT_EQ(CountKind(wnd, kDrawWndText), 1);
    EXPECT_EQ(CountKind(wnd, kDrawImageKind), 1);
    EXPECT_EQ(::GetActiveWindow(), active);
}

}  // namespace
