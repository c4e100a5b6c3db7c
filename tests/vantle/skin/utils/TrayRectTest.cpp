// The notification-area reader on a tray window tree of the test's own, with a real tool bar whose buttons'
// data names icon owners, and the decoding of both record layouts.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <map>
#include <string>

#include "Raii.h"
#include "TrayRect.h"
#include "VantleApi.h"

namespace {

// Tests compare with EXPECT_TRUE(a == b): this operator sits in the unnamed namespace, where the
// argument lookup inside EXPECT_EQ's templates would not find it for the global type RECT.
bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }

std::map<std::wstring, HWND>& FakeRoots() {
    static std::map<std::wstring, HWND> roots;
    return roots;
}

// A name that is not in the map gives null, so clearing the map stands for a session without any
// tray windows.
HWND FindFakeRoot(const wchar_t* className) {
    auto it = FakeRoots().find(className);
    return it == FakeRoots().end() ? nullptr : it->second;
}

// The result of the registration is ignored because SetUp runs before each test: from the second
// time on the call fails since the class exists, and CreateWindowExW goes on using the first
// registration.
void RegisterPlainClass(const wchar_t* name) {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    ::RegisterClassExW(&wc);
}

// Without a parent the window is a hidden pop-up and x, y are screen coordinates; with one it is a
// child placed in the parent's client area. Neither has a border unless `style` adds it, so nested
// offsets simply add up.
HWND Make(const wchar_t* className, HWND parent, int x, int y, int w, int h, DWORD style = 0) {
    return ::CreateWindowExW(0, className, L"", (parent ? WS_CHILD | WS_VISIBLE : WS_POPUP) | style, x, y, w, h,
                             parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// A tray tree of our own: Shell_TrayWnd > TrayNotifyWnd > SysPager > tool bar, and the overflow window with a
// tool bar of its own, found through the reader's seam instead of the shell's windows.
class FakeTray : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
        ASSERT_TRUE(::InitCommonControlsEx(&icc));
        for (const wchar_t* name : {L"Shell_TrayWnd", L"TrayNotifyWnd", L"SysPager", L"NotifyIconOverflowWindow"})
            RegisterPlainClass(name);
        tray_.reset(Make(L"Shell_TrayWnd", nullptr, 300, 500, 400, 40));
        HWND notify = Make(L"TrayNotifyWnd", tray_.get(), 200, 0, 200, 40);
        HWND pager = Make(L"SysPager", notify, 10, 5, 180, 30);
        toolbar_ = MakeToolbar(pager);
        overflow_.reset(Make(L"NotifyIconOverflowWindow", nullptr, 600, 300, 120, 80));
        overflowToolbar_ = MakeToolbar(overflow_.get());
        // Only the handles of these two windows matter: they stand for the programs that own the
        // icons and lie outside the tray tree.
        owner_.reset(Make(L"SysPager", nullptr, 0, 0, 10, 10));
        other_.reset(Make(L"SysPager", nullptr, 0, 0, 10, 10));
        ASSERT_TRUE(tray_ && toolbar_ && overflowToolbar_ && owner_ && other_);
        FakeRoots() = {{L"Shell_TrayWnd", tray_.get()}, {L"NotifyIconOverflowWindow", overflow_.get()}};
        // The former finder is kept so that TearDown can put it back; the replacement is
        // process-wide and would otherwise reach tests outside this fixture.
        previous_ = tray::SetRootFinder(FindFakeRoot);
    }
    void TearDown() override { tray::SetRootFinder(previous_); }

    static HWND MakeToolbar(HWND parent) {
        // The two CCS_ styles keep the bar at the given place and size; by default a tool bar
        // moves to its parent's edge and takes its width. The structure size has to be sent before
        // the first button is added.
        HWND tb = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN,
                                    0, 0, 180, 30, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        ::SendMessageW(tb, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 24));
        return tb;
    }
    // Adds a button whose data is `data` (the address of an item, or -1).
    static void AddButton(HWND tb, DWORD_PTR data) {
        // The command id is the current button count plus 100, so the buttons of one bar get 100,
        // 101, 102 and so on, without duplicates.
        TBBUTTON b = {I_IMAGENONE, static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0)) + 100, TBSTATE_ENABLED,
                      BTNS_BUTTON};
        // Just the address is stored, so the item has to stay alive until the reader has run; the
        // tests keep their items as locals for that reason.
        b.dwData = data;
        ASSERT_TRUE(::SendMessageW(tb, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b)));
    }
    // The 64-bit layout also serves a 32-bit build: the owner comes first and the low half of a
    // little-endian value lies at the same address, where the 32-bit layout has its handle.
    static tray::Item64 ItemOf(HWND owner) {
        tray::Item64 item = {};
        item.owner = reinterpret_cast<uintptr_t>(owner);
        item.id = 1;
        return item;
    }
    // The bar reports the button in its own client coordinates; mapping to a null window as two
    // points turns both corners into screen coordinates. This gives the expected value without
    // going through the reader.
    static RECT ScreenRectOfButton(HWND tb, int index) {
        RECT r = {};
        ::SendMessageW(tb, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        ::MapWindowPoints(tb, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    raii::Window tray_, overflow_, owner_, other_;
    // The tool bars are plain handles because Windows destroys child windows along with their
    // top-level window.
    HWND toolbar_ = nullptr, overflowToolbar_ = nullptr;
    tray::RootFinder previous_ = nullptr;
};

TEST_F(FakeTray, IconIsFoundByItsOwnerInTheNotificationToolbar) {
    tray::Item64 mine = ItemOf(owner_.get()), theirs = ItemOf(other_.get());
    // A button with -1 names no item. It comes first so that the search has to step over it rather
    // than follow it as an address.
    AddButton(toolbar_, static_cast<DWORD_PTR>(-1));
    AddButton(toolbar_, reinterpret_cast<DWORD_PTR>(&theirs));
    AddButton(toolbar_, reinterpret_cast<DWORD_PTR>(&mine));
    const RECT expected = ScreenRectOfButton(toolbar_, 2);
    // Guards the comparison below: two empty rectangles would be equal too.
    ASSERT_FALSE(::IsRectEmpty(&expected));
    RECT r = {};
    EXPECT_EQ(&r, TGetTrayRect(&r, owner_.get()));
    EXPECT_TRUE(r == expected);
    // The tool bar lies at (300 + 200 + 10, 500 + 5) on the screen.
    EXPECT_GE(r.left, 510);
    EXPECT_GE(r.top, 505);
    TGetTrayRect(&r, other_.get());
    EXPECT_TRUE(r == ScreenRectOfButton(toolbar_, 1));
}

TEST_F(FakeTray, IconOnlyInTheOverflowAreaIsFoundThere) {
    tray::Item64 mine = ItemOf(owner_.get()), theirs = ItemOf(other_.get());
    // The notification bar holds a button of another owner only, so the search has to go through
    // it without a match before it turns to the overflow bar, where the match is the second
    // button.
    AddButton(toolbar_, reinterpret_cast<DWORD_PTR>(&theirs));
    AddButton(overflowToolbar_, reinterpret_cast<DWORD_PTR>(&theirs));
    AddButton(overflowToolbar_, reinterpret_cast<DWORD_PTR>(&mine));
    RECT r = {};
    TGetTrayRect(&r, owner_.get());
    EXPECT_TRUE(r == ScreenRectOfButton(overflowToolbar_, 1));
    EXPECT_GE(r.left, 600);
}

TEST_F(FakeTray, IconOfNoButtonGivesTheEmptyRectangle) {
    tray::Item64 theirs = ItemOf(other_.get());
    AddButton(toolbar_, static_cast<DWORD_PTR>(-1));
    // Data of 0 names no item either, like -1.
    AddButton(toolbar_, 0);
    AddButton(toolbar_, reinterpret_cast<DWORD_PTR>(&theirs));
    // Filled with other values first, so that the zeros checked below must have been written by
    // the call.
    RECT r = {1, 2, 3, 4};
    TGetTrayRect(&r, owner_.get());
    // The extra parentheses are needed because the preprocessor would split the macro argument at
    // the commas inside the braces.
    EXPECT_TRUE(r == (RECT{0, 0, 0, 0}));
    FakeRoots().clear();  // no tray windows at all
    r = RECT{1, 2, 3, 4};
    // This owner does have a button in the tool bar, so the empty result can come only from the
    // missing root windows.
    TGetTrayRect(&r, other_.get());
    EXPECT_TRUE(r == (RECT{0, 0, 0, 0}));
}

TEST(TrayLayout, ShellOfThisProcessHasThisBuildsWidth) {
    EXPECT_EQ(tray::ShellIs64Bit(::GetCurrentProcess()), sizeof(void*) == 8);
}

TEST(TrayLayout, ItemDataIsReadAtEachLayoutsPlaceAndNeverTruncated) {
    tray::Button32 b32 = {};
    b32.data = 0x12345678u;
    EXPECT_EQ(tray::ItemDataAddress(&b32, false), uintptr_t{0x12345678u});
    // All bits set is -1 in the 32-bit layout, which means no item and is reported as address 0.
    b32.data = 0xFFFFFFFFu;
    EXPECT_EQ(tray::ItemDataAddress(&b32, false), uintptr_t{0});

    tray::Button64 b64 = {};
    b64.data = 0x12345678u;
    EXPECT_EQ(tray::ItemDataAddress(&b64, true), uintptr_t{0x12345678u});
    b64.data = UINT64_MAX;
    EXPECT_EQ(tray::ItemDataAddress(&b64, true), uintptr_t{0});
    // An address above 4 GB: followed whole by a 64-bit build, never in a truncated form by a 32-bit one.
    b64.data = 0x000007FE12345678ull;
    // Cut to 32 bits the value would be 0x12345678, which looks like a usable address but points
    // elsewhere; a 32-bit build therefore has to answer 0.
    const uintptr_t expected = sizeof(void*) == 8 ? static_cast<uintptr_t>(b64.data) : 0;
    EXPECT_EQ(tray::ItemDataAddress(&b64, true), expected);
}

TEST(TrayLayout, OwnerIsTheFirstWordOfEachLayoutComparedAsAHandle) {
    // No such window needs to exist, since the handle is compared as a number and never used.
    const HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010A2Cu));
    const tray::Item32 i32 = {0x00010A2Cu, 7};
    const tray::Item64 i64 = {0x00010A2Cu, 7};
    EXPECT_TRUE(tray::ItemNamesOwner(&i32, false, owner));
    EXPECT_TRUE(tray::ItemNamesOwner(&i64, true, owner));
    // The handle differs from the stored one in a single bit, 0x...2C against 0x...2E.
    EXPECT_FALSE(tray::ItemNamesOwner(&i32, false, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010A2Eu))));
    EXPECT_FALSE(tray::ItemNamesOwner(&i64, true, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010A2Eu))));
    // A 64-bit shell keeps a handle sign-extended; it names the same window as its 32-bit value.
    const tray::Item64 extended = {0xFFFFFFFF80010A2Cull, 7};
    // In a 64-bit build this handle is 0x0000000080010A2C, so comparing all 64 bits with the
    // stored value would fail; the low 32 bits decide.
    EXPECT_TRUE(tray::ItemNamesOwner(&extended, true, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x80010A2Cu))));
}

}  // namespace
