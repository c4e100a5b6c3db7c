// The combo box and list skins on real combo boxes in a skinned dialog: item height and sorting, items
// drawn by the skin, the arrow zone under the cursor, the disabled look and the list's frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AppTheme.h"
#include "ControlTestDialog.h"
#include "CursorLock.h"
#include "SurfaceFixture.h"
#include "TComboBox.h"

using namespace controltest;

namespace {

// Creates owner-drawn combo boxes in a skinned dialog and checks the skin through messages, its
// own fields and pixels. Combo builds the control and ListOf asks Windows for its drop-down list,
// which is a separate window with its own skin. Single items are drawn by sending WM_DRAWITEM with
// a surface of the test's own, while the arrow and underline are read from a Render of the whole
// control. The skin learns its list window from WM_CTLCOLORLISTBOX, so tests that need this link
// send that message first.
constexpr DWORD kComboStyle = CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_AUTOHSCROLL | WS_VSCROLL;

class ComboSkin : public ControlTest {
protected:
    // For a combo box the height given at creation includes the dropped list, hence a bottom of
    // 200. The last argument, 200, is the control id that the hand-made item messages repeat.
    HWND Combo(DWORD extra = 0, RECT r = {10, 10, 210, 200}) { return Control(L"COMBOBOX", L"", kComboStyle | extra, r, 0, 200); }
    static HWND ListOf(HWND combo) {
        // GetComboBoxInfo fails unless the structure's size is filled in beforehand; a failure
        // comes back as null.
        COMBOBOXINFO info = {sizeof(info)};
        return ::GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
    }
};

TEST_F(ComboSkin, ItemsAre28HighAndSortedByTheirText) {
    HWND combo = Combo(CBS_SORT);
    ASSERT_TRUE(combo);
    TComboBox* skin = FindTComboBox(combo);
    ASSERT_TRUE(skin);
    EXPECT_EQ(LastAttachedSub(combo), skin);
    for (const wchar_t* name : {L"日记本", L"b", L"a", L"c"})
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    EXPECT_EQ(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), kComboItemHeight);
    const wchar_t* want[] = {L"a", L"b", L"c", L"日记本"};
    for (int i = 0; i < 4; ++i) {
        // CB_GETLBTEXT takes no buffer length, so the buffer must be large enough for the longest
        // item and its terminator.
        wchar_t text[32] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, want[i]) << i;
    }
    // The drop-down list is skinned too and learnt from its colour request.
    HWND list = ListOf(combo);
    ASSERT_TRUE(list);
    EXPECT_TRUE(dynamic_cast<TComboLBox*>(FindSub(list, SUB_SKIN)));
    raii::WindowDc dc(list);
    ::SendMessageW(combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(skin->listWnd, list);
    EXPECT_EQ(ComboOfList(list), combo);
    // Comparisons are answered for the owner.
    COMPAREITEMSTRUCT cmp = {ODT_COMBOBOX, 200, combo, 0, 0, 1, 0, 0};
    EXPECT_EQ(::SendMessageW(combo, WM_COMPAREITEM, 200, reinterpret_cast<LPARAM>(&cmp)), 1);
    ::DestroyWindow(combo);
    EXPECT_EQ(FindTComboBox(combo), nullptr);
    // The link is kept in both directions, from combo to list and back, and both lookups must be
    // empty once the combo is gone.
    EXPECT_EQ(ComboOfList(list), nullptr);
}

TEST_F(ComboSkin, ItemsAreDrawnSelectedUnselectedOrNotAtAll) {
    HWND combo = Combo();
    const std::wstring longName(600, L'书');
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"我的日记"));
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longName.c_str()));
    TComboBox* skin = FindTComboBox(combo);
    const uint32_t app = painttest::Premultiply(GetAppColor());
    struct Case {
        UINT item, state;
        uint32_t background;  // 0: nothing drawn
        bool whiteText;
        bool checkText;  // a name far wider than the item wraps: only its background is certain
    };
    // The last row uses item -1, which Windows passes when there is no item to draw, as in an
    // empty combo box; even a selected state must then leave the surface untouched.
    const Case cases[] = {
        {0, ODS_SELECTED, app, true, true},
        {0, 0, 0xFFFFFFFF, false, true},
        {1, ODS_SELECTED | ODS_FOCUS, app, true, false},
        {static_cast<UINT>(-1), ODS_SELECTED, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.state);
        // The surface is larger than the item rectangle on three sides, so drawing that spills
        // over would show in the checks below.
        Surface s(180, 60);
        DRAWITEMSTRUCT dis = {ODT_COMBOBOX, 200, c.item, ODA_DRAWENTIRE, c.state, combo, s.get(), {0, 16, 150, 44}, 0};
        ::SendMessageW(combo, WM_DRAWITEM, 200, reinterpret_cast<LPARAM>(&dis));
        if (!c.background) {
            EXPECT_EQ(Count(s.get(), RECT{}, Painted), 0);
            continue;
        }
        EXPECT_EQ(PixelAt(s.get(), 1, 17), c.background);
        // Right and bottom lie outside a rectangle, so 149 and 43 are the last column and row of
        // an item that ends at 150 and 44.
        EXPECT_EQ(PixelAt(s.get(), 149, 43), c.background);
        EXPECT_EQ(Alpha(PixelAt(s.get(), 1, 15)), 0u);   // nothing outside the item
        EXPECT_EQ(Alpha(PixelAt(s.get(), 151, 20)), 0u);
        if (!c.checkText) continue;
        // Splits the item at textIndent: the text colour must appear to the right of it and
        // nowhere to the left.
        const RECT text = {skin->textIndent, 16, 150, 44}, margin = {0, 16, skin->textIndent, 44};
        EXPECT_GT(Count(s.get(), text, c.whiteText ? std::function<bool(uint32_t)>(WhiteLike) : InkLike), 10);
        EXPECT_EQ(Count(s.get(), margin, c.whiteText ? std::function<bool(uint32_t)>(WhiteLike) : InkLike), 0);
    }
}

TEST_F(ComboSkin, TheArrowZoneLightsUnderTheCursorAndGreysWhenDisabled) {
    CursorLock lock;
    // The desktop has a single cursor and this test moves it, so it stops here if the lock was not
    // obtained.
    ASSERT_TRUE(lock.held());
    ::SetCursorPos(1275, 795);
    HWND combo = Combo(0, {10, 10, 210, 200});
    TComboBox* skin = FindTComboBox(combo);
    const RECT zone = skin->ArrowZone();
    ASSERT_FALSE(::IsRectEmpty(&zone));
    RECT client;
    ::GetClientRect(combo, &client);
    EXPECT_EQ(zone.right, client.right);
    EXPECT_EQ(zone.bottom, client.bottom);
    const uint32_t app = painttest::Premultiply(GetAppColor()), grey = 0xFFBCBCBC;
    const RECT c = ClientInRender(combo);
    const int cx = c.left + (zone.left + zone.right) / 2, cy = c.top + zone.bottom / 2;
    struct Look {
        uint32_t fill, chevron, underline;
    };
    // Samples a corner of the arrow zone for its fill, a point 3 below its centre for the
    // chevron's tip, and the middle of the bottom row for the underline. Rendering happens inside,
    // so each call shows the present cursor position and enabled state.
    auto look = [&] {
        raii::SurfaceDc s = Render(combo);
        int w = 0, h = 0;
        SurfaceBits(s.get(), &w, &h);
        return Look{PixelAt(s.get(), c.left + zone.left + 1, c.top + 1), PixelAt(s.get(), cx, cy + 3),
                    PixelAt(s.get(), w / 2, h - 1)};
    };
    Look plain = look();
    EXPECT_EQ(Alpha(plain.fill), 0u);
    EXPECT_EQ(plain.chevron, app);
    EXPECT_EQ(plain.underline, app);
    // The text indent follows the edit part after a paint.
    COMBOBOXINFO info = {sizeof(info)};
    ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
    POINT origin = {0, 0};
    ::ClientToScreen(info.hwndItem, &origin);
    RECT window;
    ::GetWindowRect(combo, &window);
    // Must follow a paint, as the indent is updated there. With the window at x 100 and the edit's
    // client area starting at 103 it would be 3.
    EXPECT_EQ(skin->textIndent, origin.x - window.left);

    POINT over = {(zone.left + zone.right) / 2, zone.bottom / 2 - 4};
    ::ClientToScreen(combo, &over);
    ::SetCursorPos(over.x, over.y);
    Look lit = look();
    // No mouse message was sent by the test; moving the cursor before the render is enough to
    // light the zone.
    EXPECT_EQ(lit.fill, app);
    EXPECT_EQ(lit.chevron, 0xFFFFFFFFu);
    ::EnableWindow(combo, FALSE);
    Look disabledLit = look();
    // Disabling swaps the application colour for grey but keeps the white chevron while the cursor
    // is over the zone; away from it the fill goes and the chevron itself turns grey.
    EXPECT_EQ(disabledLit.fill, grey);
    EXPECT_EQ(disabledLit.chevron, 0xFFFFFFFFu);
    EXPECT_EQ(disabledLit.underline, grey);
    ::SetCursorPos(1275, 795);
    Look disabled = look();
    EXPECT_EQ(Alpha(disabled.fill), 0u);
    EXPECT_EQ(disabled.chevron, grey);
    // Hover and leave repaint the combo whole: they must not fail on a disabled one either.
    ::SendMessageW(combo, WM_MOUSEHOVER, 0, 0);
    ::SendMessageW(combo, WM_MOUSELEAVE, 0, 0);
}

TEST_F(ComboSkin, AComboWithoutAnEditPartDrawsNoArrowOrUnderline) {
    HWND combo = Control(L"COMBOBOX", L"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {10, 10, 210, 200});
    ASSERT_TRUE(combo);
    const RECT zone = FindTComboBox(combo)->ArrowZone();
    EXPECT_TRUE(::IsRectEmpty(&zone));
    raii::SurfaceDc s = Render(combo);
    EXPECT_EQ(Count(s.get(), RECT{}, Painted), 0);
}

TEST_F(ComboSkin, TheDroppedListGetsAFrameInTheApplicationColour) {
    HWND combo = Combo();
    for (const wchar_t* name : {L"一", L"二", L"三"}) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    HWND list = ListOf(combo);
    // The skin has to know the list window before it can frame it, so the colour request comes
    // before the list is dropped and the combo painted.
    raii::WindowDc dc(list);
    ::SendMessageW(combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(list));
    ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(::IsWindowVisible(list));
    Pump();
    ::SendMessageW(combo, WM_PAINT, 0, 0);
    raii::WindowFrameDc frame(list);
    const DWORD app = GetAppColor();
    // The application colour holds red in bits 16 to 23, but GetPixel returns red in the lowest
    // byte. Unpacking and RGB reorder it: 0xFF3366CC becomes 0x00CC6633.
    EXPECT_EQ(::GetPixel(frame.get(), 0, 2), RGB((app >> 16) & 0xFF, (app >> 8) & 0xFF, app & 0xFF));
    ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
