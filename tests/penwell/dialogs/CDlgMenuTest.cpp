// Pop-up menus and the self-hiding dialog on real windows: placement at the cursor, closing on
// deactivation and in chains, hover and leave, self-deletion, stay open.
#include <gtest/gtest.h>
#include <windows.h>

#include "CDlgInActHide.h"
#include "CDlgMenu.h"
#include "CursorLock.h"

namespace {

// Sends activation, hover, leave and cancel messages to real menus and checks which windows
// survive or stay visible. Handlers may post further messages, so most tests call Pump() before
// they look: it empties the thread's queue three times with short pauses, which also catches
// messages posted by other messages. Menu objects live on the stack and can be asked for their
// state after closing; a HeapMenu deletes itself and is counted in g_menuDeletes.
// OpenWithSubMenu() is the common start, with a Stranger as the foreign window that takes the
// activation.
void Pump() {
    MSG m;
    for (int round = 0; round < 3; ++round) {
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(5);
    }
}

// Shared by the tests, so a test that counts deletions sets it to 0 before the menu can close.
int g_menuDeletes = 0;
// The true passed to the base makes the menu delete itself, so it has to be made with new and its
// pointer is dead after closing.
class HeapMenu : public CDlgMenu {
public:
    HeapMenu(HWND owner = nullptr) : CDlgMenu(9001, owner, true) {}
    ~HeapMenu() override { ++g_menuDeletes; }
};

// The false leaves the object to its scope, so Handle() can still be asked once the window is
// gone.
class Menu : public CDlgMenu {
public:
    explicit Menu(HWND owner = nullptr) : CDlgMenu(9001, owner, false) {}
};

// Opens the menu at a fixed anchor with `sub` attached to its first entry; returns that entry.
HWND OpenWithSubMenu(CDlgMenu& menu, CDlg* sub) {
    // The anchor comes before the window is made; a menu without one takes its place from the
    // cursor.
    CDlgMenu::SetAnchor(&menu, 100, 100, 120, 120);
    if (!menu.CreateModeless()) return nullptr;
    HWND entry = ::GetDlgItem(menu.Handle(), 101);
    // Without a sub-menu the entry stays as it is. A null return means that the menu or its entry
    // is missing, which callers assert on.
    if (sub) menu.AttachSubMenu(entry, sub, 9001, menu.Handle());
    return entry;
}

// An ownerless dialog outside the menu's chain, used as the window that becomes active.
class Stranger : public CDlg {
public:
    Stranger() : CDlg(9001, nullptr) {}
};

TEST(CDlgMenuTest, AMenuWithoutAnchorOpensAtTheCursor) {
    // The real cursor is shared by the whole desktop, so the test holds the lock while it depends
    // on the position.
    CursorLock lock;
    ASSERT_TRUE(lock.held());
    ::SetCursorPos(300, 240);
    Menu menu;
    ASSERT_TRUE(menu.CreateModeless());
    RECT a = menu.Anchor();
    // The anchor made from the cursor at (300, 240) is 5 wide and 14 high and ends at the cursor's
    // y: 240 - 14 = 226.
    EXPECT_EQ(300, a.left);
    EXPECT_EQ(226, a.top);
    EXPECT_EQ(305, a.right);
    EXPECT_EQ(240, a.bottom);
    RECT w;
    ::GetWindowRect(menu.Handle(), &w);
    EXPECT_TRUE(w.left >= a.right || w.right <= a.left);  // beside the cursor, an arrow towards it
}

TEST(CDlgMenuTest, DeactivationByAnotherWindowClosesButNotByItsOwnSubMenu) {
    Stranger stranger;
    ASSERT_TRUE(stranger.CreateModeless());
    Menu menu, sub;
    HWND entry = OpenWithSubMenu(menu, &sub);
    ASSERT_TRUE(entry);
    // Attaching switches this on, so that a sub-menu losing the activation passes the news to its
    // menu.
    EXPECT_TRUE(sub.forwardDeactivation_);
    CDlg::ShowAttachedPopup(&menu, entry);
    ASSERT_TRUE(sub.Handle());
    // Kept because menu.Handle() no longer gives the window after closing. In WM_ACTIVATE the
    // lParam names the window becoming active: first the sub-menu, which must not close the menu,
    // then the stranger, which must.
    HWND wnd = menu.Handle();
    ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    ::SendMessageW(wnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(sub.Handle()));
    Pump();
    EXPECT_TRUE(::IsWindow(wnd));
    ::SendMessageW(wnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(stranger.Handle()));
    Pump();
    EXPECT_FALSE(::IsWindow(wnd));
}

TEST(CDlgMenuTest, ADeactivatedSubMenuClosesTheWholeChain) {
    Stranger stranger;
    ASSERT_TRUE(stranger.CreateModeless());
    auto* menu = new HeapMenu;
    g_menuDeletes = 0;
    Menu sub;  // a member-like sub-menu: no self-delete
    HWND entry = OpenWithSubMenu(*menu, &sub);
    ASSERT_TRUE(entry);
    // Saved now, since the menu object deletes itself during Pump() and can't be asked afterwards.
    HWND wnd = menu->Handle();
    CDlg::ShowAttachedPopup(menu, entry);
    ASSERT_TRUE(sub.Handle());
    HWND subWnd = sub.Handle();
    ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    ::SendMessageW(subWnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(stranger.Handle()));
    Pump();
    // The message went to the sub-menu alone; it reaches the menu by forwarding. Windows then
    // destroys the sub-menu's window along with its owner.
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_FALSE(::IsWindow(subWnd));  // owned by the menu
    EXPECT_EQ(1, g_menuDeletes);
}

TEST(CDlgMenuTest, StayOpenKeepsTheMenuAndClaimsEveryWindow) {
    Stranger stranger;
    ASSERT_TRUE(stranger.CreateModeless());
    Menu menu;
    ASSERT_TRUE(OpenWithSubMenu(menu, nullptr));
    ::ShowWindow(menu.Handle(), SW_SHOWNOACTIVATE);
    menu.stayOpen_ = true;
    // While staying open the menu answers 1 even for the stranger, so no activation counts as
    // leaving it. With the flag off the same question gives 0.
    EXPECT_EQ(1, ::SendMessageW(menu.Handle(), WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(stranger.Handle())));
    ::SendMessageW(menu.Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(stranger.Handle()));
    ::SendMessageW(menu.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    Pump();
    EXPECT_TRUE(::IsWindow(menu.Handle()));
    menu.stayOpen_ = false;
    EXPECT_EQ(0, ::SendMessageW(menu.Handle(), WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(stranger.Handle())));
    ::SendMessageW(menu.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);  // another program became active
    Pump();
    EXPECT_EQ(nullptr, menu.Handle());
}

TEST(CDlgMenuTest, HoverOpensTheSubMenuAndLeavingHidesIt) {
    // WM_MOUSELEAVE carries no position, so the outcome rests on the real cursor, which is moved
    // before each leave message.
    CursorLock lock;
    ASSERT_TRUE(lock.held());
    Menu menu, sub;
    HWND entry = OpenWithSubMenu(menu, &sub);
    ASSERT_TRUE(entry);
    menu.AttachSubMenu(entry, &sub, 9001, menu.Handle());  // a second attach does not subclass twice
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&CDlgMenu::ItemButtonProc), ::GetWindowLongPtrW(entry, GWLP_WNDPROC));
    ::SendMessageW(entry, WM_MOUSEHOVER, 0, 0);
    // The hover message is sent directly, so the test needn't wait for the system's hover time.
    Pump();
    ASSERT_TRUE(sub.Handle());
    EXPECT_TRUE(::IsWindowVisible(sub.Handle()));
    // Leaving towards the sub-menu keeps it; leaving elsewhere hides it.
    RECT s;
    ::GetWindowRect(sub.Handle(), &s);
    ::SetCursorPos((s.left + s.right) / 2, (s.top + s.bottom) / 2);
    ::SendMessageW(entry, WM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(sub.Handle()));
    ::SetCursorPos(s.right + 200, s.bottom + 200);
    ::SendMessageW(entry, WM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(sub.Handle()));
    // An entry without a sub-menu is only subclassed (the tray's "退出").
    HWND plain = ::GetDlgItem(menu.Handle(), 102);
    menu.AttachSubMenu(plain, nullptr, 0, nullptr);
    // A null sub-menu adds no entry to the map, so hovering finds nothing to show.
    EXPECT_EQ(0u, menu.AttachedPopups().count(plain));
    ::SendMessageW(plain, WM_MOUSEHOVER, 0, 0);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(sub.Handle()));
}

TEST(CDlgMenuTest, CancelOnASelfDeletingMenuDeletesItOnce) {
    g_menuDeletes = 0;
    auto* menu = new HeapMenu;
    ASSERT_TRUE(OpenWithSubMenu(*menu, nullptr));
    // Cancel destroys the window and deletes the menu before SendMessageW returns, so no Pump() is
    // needed, but the handle must be saved first.
    HWND wnd = menu->Handle();
    ::SendMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(1, g_menuDeletes);
}

TEST(CDlgInActHideTest, HidesWhenDeactivatedUnlessKeptVisible) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        CDlgInActHide dlg(9001, nullptr);
        dlg.keepVisible_ = keep;
        ASSERT_TRUE(dlg.CreateModeless());
        ::ShowWindow(dlg.Handle(), SW_SHOWNOACTIVATE);
        ::SendMessageW(dlg.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        // Hiding is not closing: the window still exists in both passes, and just its visibility
        // differs.
        EXPECT_TRUE(::IsWindow(dlg.Handle()));
        EXPECT_EQ(keep, ::IsWindowVisible(dlg.Handle()) != FALSE);
    }
}

}  // namespace
