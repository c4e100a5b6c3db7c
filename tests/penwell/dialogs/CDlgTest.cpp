// The dialog base on real pop-ups: balloon placement and pixels, attached pop-ups, ownership, scrolling, self-deletion.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "CDlg.h"
#include "Pixels.h"
#include "VantleApi.h"
#include "VantleDc.h"

namespace {

// Exercises the dialog base through small subclasses on real windows: a test sets an anchor or
// attaches pop-ups, creates the dialog, sends it messages and compares rectangles, pixels and
// handles. Sent messages are finished on return, so results can be read at once; only forwarded
// deactivation is posted and has to be fetched from the queue. Render() has the dialog paint into
// a surface of its client size for the pixel checks. PopupDlg objects belong to their scope, while
// SelfDeleting ones come from new and are counted in g_deletes when they go.
RECT WindowRectOf(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return r;
}

RECT ChildRect(HWND dialog, int id) {
    RECT r = {};
    TToParentRect(&r, ::GetDlgItem(dialog, id));
    return r;
}

// The dialog's client area as the compositor gets it, and the answer bits.
struct Rendered {
    // Owns the drawing surface; dc below is borrowed from it and is valid just as long as this
    // object lives.
    VantleDc surface;
    HDC dc = nullptr;
    LRESULT bits = 0;
};
// Fills an object of the caller because the pixels are read after the return, when a local surface
// would be gone. The bits are the dialog's answer about what it painted.
void Render(CDlg& dlg, Rendered& out) {
    RECT c;
    ::GetClientRect(dlg.Handle(), &c);
    out.surface.reset(TCreateColorHDC(nullptr, c.right, c.bottom, 0));
    out.dc = out.surface.get();
    TPaintRequest request = {c, out.dc, 0, 0};
    out.bits = ::SendMessageW(dlg.Handle(), TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request));
}

// Adds nothing to the base but makes it constructible with a default template. It does not delete
// itself, so it can stand on the stack and be asked after its window has gone.
class PopupDlg : public CDlg {
public:
    explicit PopupDlg(HWND owner = nullptr, UINT id = 9001) : CDlg(id, owner) {}
};

TEST(CDlgTest, EmptyAnchorPaintsNothing) {
    PopupDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.Initialised());
    Rendered r;
    Render(dlg, r);
    // Without an anchor the dialog reports that it painted nothing, and the surface keeps its 0
    // pixels.
    EXPECT_EQ(0, r.bits);
    EXPECT_EQ(0u, PixelAt(r.dc, 10, 10));
}

TEST(CDlgTest, BalloonBelowItsAnchorHasTheArrowAtTheTopAndChildrenMovedDown) {
    PopupDlg dlg;
    dlg.orientation_ = 1;
    dlg.firstRatio_ = 0.0;
    dlg.secondRatio_ = 1.0;
    // Placement reads the anchor and the three settings above, so they are set beforehand. The
    // anchor ends at y = 70, which is why the window may not start higher.
    CDlg::SetAnchor(&dlg, 100, 50, 160, 70);
    ASSERT_TRUE(dlg.CreateModeless());
    // Taken between creation and placement, so that the difference to the later position is the
    // shift made by PlaceAtAnchor alone.
    RECT before = ChildRect(dlg.Handle(), 101);
    CDlg::PlaceAtAnchor(&dlg);
    RECT w = WindowRectOf(dlg.Handle());
    EXPECT_GE(w.top, 70);
    RECT after = ChildRect(dlg.Handle(), 101);
    // 7 is the arrow's height: the children make room for it at the top and don't move sideways.
    EXPECT_EQ(before.top + 7, after.top);
    EXPECT_EQ(before.left, after.left);
    Rendered r;
    Render(dlg, r);
    EXPECT_EQ(TPAINT_CLIENT, r.bits);
    // (100 + 160) / 2 = 130 in screen coordinates; subtracting the window's left edge gives client
    // x.
    const int c = 130 - w.left;  // the anchor's centre in client x
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(r.dc, c, 2));       // near the tip
    EXPECT_EQ(0u, PixelAt(r.dc, c - 6, 1));            // beside the tip: transparent
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(r.dc, 2, 9));       // the body from the arrow's height on
    EXPECT_EQ(0u, PixelAt(r.dc, 2, 3));                // above the body, away from the arrow
}

TEST(CDlgTest, BalloonNearTheScreenEdgeGoesLeftOfItsAnchor) {
    int sw = ::GetSystemMetrics(SM_CXSCREEN);
    PopupDlg dlg;
    // The anchor ends 2 pixels before the right screen edge, so there is no room for a dialog on
    // that side.
    CDlg::SetAnchor(&dlg, sw - 20, 100, sw - 2, 120);
    ASSERT_TRUE(dlg.CreateModeless());
    RECT before = ChildRect(dlg.Handle(), 101);
    RECT w0 = WindowRectOf(dlg.Handle());
    CDlg::PlaceAtAnchor(&dlg);
    RECT w = WindowRectOf(dlg.Handle());
    EXPECT_LE(w.right, sw - 20);
    EXPECT_EQ((w0.right - w0.left) + 7, w.right - w.left);  // room for the arrow on the right
    // The arrow takes its 7 pixels on the right, so the children keep their places, unlike in a
    // balloon with the arrow at the top.
    EXPECT_EQ(before.left, ChildRect(dlg.Handle(), 101).left);
    Rendered r;
    Render(dlg, r);
    RECT c;
    ::GetClientRect(dlg.Handle(), &c);
    // The anchor's centre is (100 + 120) / 2 = 110; the arrow points there from the right edge.
    const int m = 110 - w.top;
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(r.dc, c.right - 2, m));  // near the tip
    EXPECT_EQ(0u, PixelAt(r.dc, c.right - 2, m + 6));       // beside it
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(r.dc, c.right - 8, 1));  // the body
}

TEST(CDlgTest, AttachedPopupIsMadeOnceShownWithoutActivationSwappedAndDroppedWithItsButton) {
    PopupDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    PopupDlg first, second;
    HWND b1 = ::GetDlgItem(dlg.Handle(), 101), b2 = ::GetDlgItem(dlg.Handle(), 102);
    // An entry holds the pop-up, its template id and its owner window. Nothing is created yet; the
    // button's command does that on first use.
    dlg.AttachedPopups()[b1] = {&first, 9001, dlg.Handle()};
    dlg.AttachedPopups()[b2] = {&second, 9001, dlg.Handle()};
    // Remembered to prove that showing a pop-up leaves the activation where it was.
    HWND active = ::GetActiveWindow();
    ::SendMessageW(dlg.Handle(), WM_COMMAND, MAKEWPARAM(101, 0), reinterpret_cast<LPARAM>(b1));
    ASSERT_TRUE(first.Handle());
    // Kept so that a second creation would show up as a different handle.
    HWND made = first.Handle();
    EXPECT_TRUE(::IsWindowVisible(made));
    EXPECT_EQ(active, ::GetActiveWindow());
    // The owner is checked twice: as the dialog object knows it and as Windows does.
    EXPECT_EQ(dlg.Handle(), first.OwnerWnd());
    EXPECT_EQ(dlg.Handle(), ::GetWindow(made, GW_OWNER));
    // The pop-up's anchor is the button's rectangle in screen coordinates.
    RECT b1r = WindowRectOf(b1);
    EXPECT_TRUE(::EqualRect(&b1r, &first.Anchor()));
    // The same button again: nothing changes; the window is not made twice.
    ::SendMessageW(dlg.Handle(), WM_COMMAND, MAKEWPARAM(101, 0), reinterpret_cast<LPARAM>(b1));
    EXPECT_EQ(made, first.Handle());
    EXPECT_TRUE(::IsWindowVisible(made));
    // The second button hides the first pop-up and shows its own.
    ::SendMessageW(b1, BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(dlg.Handle(), WM_COMMAND, MAKEWPARAM(102, 0), reinterpret_cast<LPARAM>(b2));
    EXPECT_FALSE(::IsWindowVisible(made));
    ASSERT_TRUE(second.Handle());
    EXPECT_TRUE(::IsWindowVisible(second.Handle()));
    // A destroyed button's entry goes at the next show.
    ::DestroyWindow(b1);
    CDlg::HideAttachedPopups(&dlg);
    ::SendMessageW(b2, BM_SETCHECK, BST_UNCHECKED, 0);
    CDlg::ShowAttachedPopup(&dlg, b2);
    // Showing the pop-up of b2 also drops the entry whose button no longer exists. The first
    // pop-up object itself belongs to the test and is left alone.
    EXPECT_EQ(1u, dlg.AttachedPopups().size());
    EXPECT_EQ(1u, dlg.AttachedPopups().count(b2));
    EXPECT_TRUE(::IsWindowVisible(second.Handle()));
}

TEST(CDlgTest, OwnershipQueryCoversPopupsAndTheirChains) {
    PopupDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    PopupDlg sub, subsub;
    HWND b1 = ::GetDlgItem(dlg.Handle(), 101);
    dlg.AttachedPopups()[b1] = {&sub, 9001, dlg.Handle()};
    CDlg::ShowAttachedPopup(&dlg, b1);
    ASSERT_TRUE(sub.Handle());
    // This button exists only once the first pop-up has its window, so the chain has to be built
    // from the top down.
    HWND sb = ::GetDlgItem(sub.Handle(), 101);
    sub.AttachedPopups()[sb] = {&subsub, 9001, sub.Handle()};
    CDlg::ShowAttachedPopup(&sub, sb);
    ASSERT_TRUE(subsub.Handle());
    PopupDlg stranger;
    ASSERT_TRUE(stranger.CreateModeless());
    struct Case {
        // The message asks through the whole chain: a pop-up of a pop-up counts as own, a separate
        // dialog and null do not.
        HWND wnd;
        LRESULT own;
    } cases[] = {{sub.Handle(), 1}, {subsub.Handle(), 1}, {stranger.Handle(), 0}, {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.own, ::SendMessageW(dlg.Handle(), WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(c.wnd)));
    // IsOwnWindow is narrower than the message: it accepts the dialog and its child controls, but
    // not an attached pop-up.
    EXPECT_TRUE(dlg.IsOwnWindow(dlg.Handle()));
    EXPECT_TRUE(dlg.IsOwnWindow(b1));
    EXPECT_FALSE(dlg.IsOwnWindow(sub.Handle()));
}

TEST(CDlgTest, ForwardDeactivationPostsToTheOwnersRoot) {
    PopupDlg owner;
    ASSERT_TRUE(owner.CreateModeless());
    PopupDlg other;
    ASSERT_TRUE(other.CreateModeless());
    // The third case passes the activation to the owner itself, so there is nothing to forward
    // although the flag is on.
    struct Case {
        bool forward;
        HWND otherWnd;
        int posted;
    } cases[] = {{true, other.Handle(), 1}, {false, other.Handle(), 0}, {true, owner.Handle(), 0}};
    for (const Case& c : cases) {
        PopupDlg dlg(owner.Handle());
        dlg.forwardDeactivation_ = c.forward;
        ASSERT_TRUE(dlg.CreateModeless());
        ::ShowWindow(dlg.Handle(), SW_SHOWNOACTIVATE);
        MSG m;
        // Clears WM_ACTIVATE messages already queued for the owner, so that the count below starts
        // at 0.
        while (::PeekMessageW(&m, owner.Handle(), WM_ACTIVATE, WM_ACTIVATE, PM_REMOVE)) {}
        ::SendMessageW(dlg.Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(c.otherWnd));
        int n = 0;
        LPARAM lp = 0;
        // PeekMessageW returns posted messages; those Windows itself sends on activation don't
        // come out here and can't falsify the count.
        while (::PeekMessageW(&m, owner.Handle(), WM_ACTIVATE, WM_ACTIVATE, PM_REMOVE)) {
            ++n;
            lp = m.lParam;
            EXPECT_EQ(WA_INACTIVE, LOWORD(m.wParam));
        }
        EXPECT_EQ(c.posted, n);
        // The forwarded message must still name the window that became active, since the owner
        // decides by it whether to close.
        if (n) EXPECT_EQ(reinterpret_cast<LPARAM>(c.otherWnd), lp);
    }
}

// Switches smooth scrolling on in the constructor, so it is set before the window is created.
class ScrollDlg : public CDlg {
public:
    ScrollDlg() : CDlg(9002, nullptr) { smoothScroll_ = true; }
};

TEST(CDlgTest, SmoothScrollMovesChildrenToClampedPositionsAndBackWhenAllFit) {
    ScrollDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    // The unscrolled places of the first and last control; the later positions are worked out from
    // these.
    RECT a0 = ChildRect(dlg.Handle(), 201), e0 = ChildRect(dlg.Handle(), 205);
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    ::GetScrollInfo(dlg.Handle(), SB_VERT, &si);
    // The range ends at the bottom of the last control, and the page is the client height.
    EXPECT_EQ(e0.bottom, si.nMax);
    RECT c;
    ::GetClientRect(dlg.Handle(), &c);
    EXPECT_EQ(static_cast<UINT>(c.bottom), si.nPage);
    ::SendMessageW(dlg.Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(1, dlg.ScrollDirection());
    ::GetScrollInfo(dlg.Handle(), SB_VERT, &si);
    // One page down from 0 is exactly the client height, and the children move up by the same
    // amount.
    EXPECT_EQ(c.bottom, si.nPos);
    EXPECT_EQ(a0.top - si.nPos, ChildRect(dlg.Handle(), 201).top);
    // Far past the end: the children follow the clamped position.
    for (int i = 0; i < 20; ++i) ::SendMessageW(dlg.Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    ::GetScrollInfo(dlg.Handle(), SB_VERT, &si);
    // The greatest position a scroll bar allows. With a range up to 300 and a page of 200 it would
    // be 300 - 200 + 1 = 101.
    const int last = si.nMax - static_cast<int>(si.nPage) + 1;
    EXPECT_EQ(last, si.nPos);
    // Twenty pages were asked for, but the children may move no further than the scroll bar did;
    // otherwise they would drift away from it.
    EXPECT_EQ(e0.top - last, ChildRect(dlg.Handle(), 205).top);
    ::SendMessageW(dlg.Handle(), WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(0, dlg.ScrollDirection());
    // Enlarged so that everything fits: position 0, children at their places.
    RECT w = WindowRectOf(dlg.Handle());
    ::SetWindowPos(dlg.Handle(), nullptr, 0, 0, w.right - w.left, e0.bottom + 100, SWP_NOMOVE | SWP_NOZORDER);
    ::GetScrollInfo(dlg.Handle(), SB_VERT, &si);
    // When everything fits, the position falls back to 0, and the resize must also take back the
    // shift of the children.
    EXPECT_EQ(0, si.nPos);
    EXPECT_EQ(a0.top, ChildRect(dlg.Handle(), 201).top);
    EXPECT_EQ(e0.top, ChildRect(dlg.Handle(), 205).top);
}

TEST(CDlgTest, EnableItemAndItemHelpers) {
    PopupDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.EnableItem(101, false, false);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.Handle(), 101)));
    dlg.EnableItem(101, true, true);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.Handle(), 101)));
    dlg.EnableItem(999, false, true);  // no such control: nothing
    // The last argument decides whether the spaces around the text are cut off.
    EXPECT_EQ(L"text", CDlg::GetItemText(dlg.Handle(), 104, true));
    EXPECT_EQ(L"  text  ", CDlg::GetItemText(dlg.Handle(), 104, false));
    CDlg::SetItemCheck(dlg.Handle(), 103, true);
    EXPECT_EQ(BST_CHECKED, ::SendDlgItemMessageW(dlg.Handle(), 103, BM_GETCHECK, 0, 0));
    RECT r0 = ChildRect(dlg.Handle(), 102);
    // Moves the control by a distance, here 5 to the right, not to a position.
    CDlg::OffsetItemX(102, dlg.Handle(), 5);
    EXPECT_EQ(r0.left + 5, ChildRect(dlg.Handle(), 102).left);
    // The top comes before the left in this call: 30 becomes the y and 40 the x position. The size
    // stays.
    CDlg::MoveCtrlTo(::GetDlgItem(dlg.Handle(), 102), 30, 40, dlg.Handle());
    RECT r1 = ChildRect(dlg.Handle(), 102);
    EXPECT_EQ(40, r1.left);
    EXPECT_EQ(30, r1.top);
    EXPECT_EQ(r0.right - r0.left, r1.right - r1.left);
}

// A heap dialog that deletes itself once its window is gone; its deletion is counted.
int g_deletes = 0;
class SelfDeleting : public CDlg {
public:
    SelfDeleting() : CDlg(9001, nullptr) {}
    ~SelfDeleting() override { ++g_deletes; }

protected:
    // Runs once the window is gone. The object doesn't exist after this line, so it has to come
    // from new, and callers may not touch it again.
    void OnFinalRelease() override { delete this; }
};

TEST(CDlgTest, SelfDeletingDialogIsDeletedOnceAfterItsWindowIsUnbound) {
    g_deletes = 0;
    auto* dlg = new SelfDeleting;
    ASSERT_TRUE(dlg->CreateModeless());
    // Saved because dlg is a dead pointer after DestroyWindow.
    HWND wnd = dlg->Handle();
    ::DestroyWindow(wnd);
    EXPECT_EQ(1, g_deletes);
    // The handle must no longer lead to the object, or a lookup would return deleted memory.
    EXPECT_EQ(nullptr, classlib::Window::FromHandle(wnd));
}

}  // namespace

namespace {

// Its entry's handler destroys the dialog, which deletes itself: the attached pop-up is then left alone.
class ClosingOnEntry : public SelfDeleting {
protected:
    // Destroying the window deletes this object while its own handler is still running, so nothing
    // after that may use a member; returning a constant is all that is left. Other ids go on to
    // the base.
    bool OnCommand(UINT id, UINT code, HWND control) override {
        if (id == 101) {
            ::DestroyWindow(Handle());
            return true;
        }
        return SelfDeleting::OnCommand(id, code, control);
    }
};

TEST(CDlgTest, ACommandThatDeletesTheDialogSkipsItsAttachedPopup) {
    g_deletes = 0;
    auto* dlg = new ClosingOnEntry;
    ASSERT_TRUE(dlg->CreateModeless());
    // On the stack and independent of the dialog, so it can still be examined after the dialog has
    // deleted itself.
    PopupDlg popup;
    HWND b1 = ::GetDlgItem(dlg->Handle(), 101);
    dlg->AttachedPopups()[b1] = {&popup, 9001, dlg->Handle()};
    HWND wnd = dlg->Handle();
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(101, 0), reinterpret_cast<LPARAM>(b1));
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(1, g_deletes);
    // The button's command would normally create and show the pop-up. The null handle proves that
    // the dialog noticed its own end and stopped before it used its map of pop-ups.
    EXPECT_EQ(nullptr, popup.Handle());
}

}  // namespace
