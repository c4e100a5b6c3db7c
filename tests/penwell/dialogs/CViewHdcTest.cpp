// The list view base with a test subclass of coloured items: selection, clicks, scrolling, painting, hover, leaks.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CViewHdc.h"
#include "ThemeColors.h"
#include "ViewTestSupport.h"

namespace {

using viewtest::Point;

// Tests CViewHdc through a small subclass whose items are plain rectangles of known colours, so
// one pixel tells which item was drawn and in which state. A test calls Make, adds items, calls
// Relayout and then sends window messages or calls paint methods. It checks the item flags, the
// memory picture and the messages posted to the parent. The subclass also counts its draws and
// records the device contexts it hands out, which the paint and leak tests rely on.
constexpr DWORD kSelected = 0xFF0000FF;  // a selected item's colour
constexpr DWORD kHovered = 0xFF00FF00;   // a hovered item's colour

// Item 3 gives red 73 and blue 21, so 0xFF490015. Red wraps at 256, but blue is not masked: it
// stays in its byte up to index 36, which is enough for the 20 items used at most. Green stays 0
// in that range, so no item looks hovered.
DWORD ItemColor(int i) { return 0xFF000000u | static_cast<DWORD>(((i * 11 + 40) & 0xFF) << 16) | static_cast<DWORD>(i * 7); }

// Items of solid colours at positions the test chooses; each drawn surface is counted.
class ColorView : public CViewHdc {
public:
    // The view is torn down here, while the overrides and the item list still exist. In the base
    // destructor a virtual call would no longer reach this class.
    ~ColorView() override { DestroyView(); }

    void AddItem(int x, int y, int w, int h, bool withKey = true) {
        ViewItem item;
        item.x = x;
        item.y = y;
        item.cx = w;
        item.cy = h;
        // Key 0 marks an item without a key; the hover test uses it to get an arrow cursor.
        item.key = withKey ? nextKey_++ : 0;
        items.push_back(item);
    }
    // n items of the given height stacked from the top, `width` wide.
    void AddColumn(int n, int width, int height) {
        for (int i = 0; i < n; ++i) AddItem(0, i * height, width, height);
    }

    HDC DrawItem(int index) override {
        // An index outside the list gives no surface instead of reading past the vector.
        if (index < 0 || index >= GetItemCount()) return nullptr;
        const ViewItem& it = items[index];
        // Selection wins over hover, so an item in both states shows the selected colour.
        const DWORD color = it.selected ? kSelected : it.hover ? kHovered : ItemColor(index);
        HDC dc = TCreateColorHDC(Handle(), it.cx, it.cy, color);
        ++draws;
        // Recording each surface lets the leak test ask later which of them are still alive.
        handed.Add(dc);
        return dc;
    }
    void LayoutItems() override {
        // The extent is the furthest bottom and right edge of the items, so gaps and overlaps
        // between them don't matter.
        int bottom = 0, right = 0;
        for (const ViewItem& it : items) {
            bottom = std::max<int>(bottom, it.y + it.cy);
            right = std::max<int>(right, it.x + it.cx);
        }
        // A scroll bar that appears narrows the client area: each range is written with the area of the moment.
        if (bottom > ClientRect().bottom) SetScrollRange(SB_VERT, bottom - 1, ClientRect().bottom);
        // Ranges are inclusive, hence the - 1: content 400 wide scrolls over 0 to 399.
        if (right > ClientRect().right) SetScrollRange(SB_HORZ, right - 1, ClientRect().right);
        // The horizontal bar may have just taken some height, so the vertical range is set again
        // with the smaller area. It can also be needed for the first time now, when the content
        // fitted only without that bar.
        if (bottom > ClientRect().bottom) SetScrollRange(SB_VERT, bottom - 1, ClientRect().bottom);
        // The picture in use at each layout is noted, so pictures replaced on a resize can be
        // checked for release.
        pictures.Add(MemDC());
    }
    ViewItem* GetItem(int index) override {
        return index >= 0 && index < GetItemCount() ? &items[index] : nullptr;
    }
    void ClearItems() override { items.clear(); }
    int GetItemCount() override { return static_cast<int>(items.size()); }

    std::vector<ViewItem> items;
    int draws = 0;
    viewtest::HandedOut handed, pictures;
};

struct ViewFixture : ::testing::Test {
    void Make(int w, int h) {
        // A failing ASSERT leaves only Make; the calling test still runs on.
        ASSERT_TRUE(view.CreateView(RECT{0, 0, w, h}, parent.get(), WS_CHILD | WS_VISIBLE));
    }
    // The centre of item i on screen.
    LPARAM Centre(int i) {
        // Items hold content coordinates, while mouse messages carry client ones, so the scroll
        // offset is taken off.
        const ViewItem& it = view.items[i];
        return Point(it.x + it.cx / 2 - view.ScrollX(), it.y + it.cy / 2 - view.ScrollY());
    }
    std::vector<int> Selected() {
        std::vector<int> s;
        for (int i = 0; i < view.GetItemCount(); ++i)
            if (view.items[i].selected) s.push_back(i);
        return s;
    }
    // The picture covers the visible area only, so x and y are client coordinates here.
    uint32_t Shown(int x, int y) { return PixelAt(view.MemDC(), x, y); }

    raii::Window parent = viewtest::MakeParent();
    ColorView view;
};

TEST_F(ViewFixture, NewItemsTakeTheirColoursFromTheTheme) {
    const DWORD saved = g_AppColor;
    g_AppColor = 0xC8102030;
    ViewItem item;
    LabelItem label;
    // The theme colour is restored before the checks: the items took their colours when they were
    // built and must not follow later changes.
    g_AppColor = saved;
    // The fraction is cut off, not rounded: 73.6 becomes 73, which is 0x49.
    EXPECT_EQ(0x49102030u, item.normalColor);  // 200 x 0.368 = 73.6
    // 126.4 becomes 126, which is 0x7E.
    EXPECT_EQ(0x7E102030u, item.hoverColor);   // 200 x 0.632 = 126.4
    EXPECT_EQ(0xC8102030u, item.selectedColor);
    EXPECT_EQ(0, item.key);
    EXPECT_EQ(0xC8102030u, label.normalColor);
    EXPECT_EQ(0xC8102030u, label.hoverColor);
    EXPECT_EQ(16, label.padding);
    EXPECT_EQ(7, label.spacing);
    EXPECT_TRUE(::IsRectEmpty(&label.chipRect));
}

// CtrlMulti turns the option on with the Ctrl key up, CtrlMultiHeld with it down.
enum class Flag { None, Keep, NoDeselect, CtrlMulti, CtrlMultiHeld };
enum class Second { OtherItem, SameItem, Empty };
struct SelectionCase {
    Flag flag;
    Second second;
    std::vector<int> expected;
};

class SelectionTable : public ViewFixture, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTable, TwoPressesLeaveTheExpectedSelection) {
    const SelectionCase& c = GetParam();
    Make(300, 200);
    // Five items to a row: item 3 is at (150, 0) and item 12 at (100, 80). The grid ends at 250 by
    // 160, so the point (280, 190) hits nothing.
    for (int i = 0; i < 20; ++i) view.AddItem((i % 5) * 50, (i / 5) * 40, 50, 40);
    view.Relayout();
    view.SetKeepSelection(c.flag == Flag::Keep);
    view.SetNoDeselect(c.flag == Flag::NoDeselect);
    view.SetCtrlMultiSelect(c.flag == Flag::CtrlMulti || c.flag == Flag::CtrlMultiHeld);
    // SetKeyboardState changes the key table of this thread, so the old one is kept and put back
    // after the clicks.
    BYTE keys[256], saved[256];
    ::GetKeyboardState(saved);
    std::copy(saved, saved + 256, keys);
    // Bit 0x80 means the key is down. It is cleared in the other cases, so a Ctrl key really held
    // during the run can't change them.
    keys[VK_CONTROL] = c.flag == Flag::CtrlMultiHeld ? 0x80 : 0;
    ::SetKeyboardState(keys);

    ::SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Centre(3));
    ::SendMessageW(view.Handle(), WM_LBUTTONUP, 0, Centre(3));
    EXPECT_EQ(1, viewtest::TakePosted(parent.get(), WM_PENWELL_ITEMCHOSEN));
    const LPARAM second = c.second == Second::OtherItem ? Centre(12) : c.second == Second::SameItem ? Centre(3)
                                                                                                    : Point(280, 190);
    WPARAM from = 0;
    ::SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, second);
    ::SendMessageW(view.Handle(), WM_LBUTTONUP, 0, second);
    // One message arrives for the second click in each case, even when it hits empty space or
    // unselects the item.
    EXPECT_EQ(1, viewtest::TakePosted(parent.get(), WM_PENWELL_ITEMCHOSEN, nullptr, &from));
    EXPECT_EQ(reinterpret_cast<WPARAM>(view.Handle()), from);
    ::SetKeyboardState(saved);

    EXPECT_EQ(c.expected, Selected());
    // Releasing the button must also give up the mouse capture.
    EXPECT_EQ(nullptr, ::GetCapture());
    // The picture follows the flags.
    for (int i : {3, 12}) {
        const bool selected = view.items[i].selected != 0;
        const uint32_t shown = Shown(view.items[i].x + 25, view.items[i].y + 20);
        if (selected) EXPECT_EQ(kSelected, shown) << i;
        else EXPECT_NE(kSelected, shown) << i;
    }
    // With several items selected the key is that of the lowest index: item 3 for {3, 12}. With
    // none it is 0.
    EXPECT_EQ(c.expected.empty() ? 0 : view.items[c.expected[0]].key, view.GetSelectedKey());
}

// Without flags a press replaces the selection, and a press on the selected item or on empty space
// clears it. NoDeselect and a held Ctrl both toggle only the pressed item, so the others stay.
// With Ctrl up, CtrlMulti selects item 12 alone, as with no flag.
INSTANTIATE_TEST_SUITE_P(
    FlagsByActions, SelectionTable,
    ::testing::Values(SelectionCase{Flag::None, Second::OtherItem, {12}}, SelectionCase{Flag::None, Second::SameItem, {}},
                      SelectionCase{Flag::None, Second::Empty, {}},
                      SelectionCase{Flag::Keep, Second::OtherItem, {12}},
                      SelectionCase{Flag::Keep, Second::SameItem, {3}}, SelectionCase{Flag::Keep, Second::Empty, {3}},
                      SelectionCase{Flag::NoDeselect, Second::OtherItem, {3, 12}},
                      SelectionCase{Flag::NoDeselect, Second::SameItem, {}},
                      SelectionCase{Flag::NoDeselect, Second::Empty, {3}},
                      SelectionCase{Flag::CtrlMulti, Second::OtherItem, {12}},
                      SelectionCase{Flag::CtrlMultiHeld, Second::OtherItem, {3, 12}},
                      SelectionCase{Flag::CtrlMultiHeld, Second::SameItem, {}},
                      SelectionCase{Flag::CtrlMultiHeld, Second::Empty, {3}}));

TEST_F(ViewFixture, RightButtonSelectsOnlyWhenAllowed) {
    Make(300, 200);
    view.AddColumn(4, 300, 50);
    view.Relayout();
    ::SendMessageW(view.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, Centre(1));
    ::SendMessageW(view.Handle(), WM_RBUTTONUP, 0, Centre(1));
    EXPECT_TRUE(Selected().empty());
    // A right press that isn't allowed to select must also stay silent towards the parent.
    EXPECT_EQ(0, viewtest::TakePosted(parent.get(), WM_PENWELL_ITEMCHOSEN));

    view.SetRightButtonSelect(true);
    ::SendMessageW(view.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, Centre(1));
    // The capture lasts from press to release, as the two checks around the button-up show.
    EXPECT_EQ(view.Handle(), ::GetCapture());
    ::SendMessageW(view.Handle(), WM_RBUTTONUP, 0, Centre(1));
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(std::vector<int>{1}, Selected());
    EXPECT_EQ(0, view.items[1].hover);
    EXPECT_EQ(1, viewtest::TakePosted(parent.get(), WM_PENWELL_ITEMCHOSEN));
    // A second right press keeps it selected.
    ::SendMessageW(view.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, Centre(1));
    // A second left press without flags would clear the item; the right button never toggles it
    // off here.
    EXPECT_EQ(std::vector<int>{1}, Selected());
    EXPECT_EQ(kSelected, Shown(150, 75));
}

TEST_F(ViewFixture, DoubleClickSelectsAndReportsThePoint) {
    Make(300, 200);
    view.AddColumn(4, 300, 50);
    view.Relayout();
    ::SendMessageW(view.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Point(40, 130));
    LPARAM where = 0;
    EXPECT_EQ(1, viewtest::TakePosted(parent.get(), WM_PENWELL_ITEMDBLCLK, &where));
    EXPECT_EQ(40, LOWORD(where));
    EXPECT_EQ(130, HIWORD(where));
    EXPECT_EQ(std::vector<int>{2}, Selected());
    // A double click posts its own message and no ITEMCHOSEN beside it.
    EXPECT_EQ(0, viewtest::TakePosted(parent.get(), WM_PENWELL_ITEMCHOSEN));
    // Double clicks never unselect.
    ::SendMessageW(view.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, Point(40, 130));
    EXPECT_EQ(std::vector<int>{2}, Selected());
    // The point lies on item 2, but -1 comes back because that item is already selected.
    EXPECT_EQ(-1, view.SelectAt(40, 130, false, false, false));
}

TEST_F(ViewFixture, PictureAfterEachScrollEqualsAFreshPaint) {
    Make(200, 200);
    view.AddColumn(20, 400, 30);  // 600 high and 400 wide: both scroll bars
    view.Relayout();
    RECT c;
    ::GetClientRect(view.Handle(), &c);
    ASSERT_GT(c.bottom, 100);
    struct Step {
        int bar, pos;
    };
    // The steps mix small moves, which leave part of the old picture usable, with jumps of a full
    // client size or more, which leave nothing of it. Both directions occur, and some vertical
    // moves happen while the view is scrolled sideways.
    const Step steps[] = {{SB_VERT, 37}, {SB_VERT, 37 + c.bottom + 5}, {SB_VERT, 0},
                          {SB_HORZ, 23}, {SB_VERT, 91}, {SB_HORZ, 23 + c.right}, {SB_HORZ, 0}, {SB_VERT, 0}};
    for (const Step& s : steps) {
        ::SetScrollPos(view.Handle(), s.bar, s.pos, TRUE);
        ::SendMessageW(view.Handle(), s.bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, s.pos), 0);
        // Windows limits a position to the range, so the view is compared with the bar's real
        // position and not with s.pos.
        ASSERT_EQ(::GetScrollPos(view.Handle(), s.bar), s.bar == SB_VERT ? view.ScrollY() : view.ScrollX());
        // The scrolled picture is taken before PaintAll, which redraws everything and would hide a
        // strip left wrong by the scroll.
        const std::vector<uint32_t> scrolled = viewtest::Render(view);
        view.PaintAll();
        const std::vector<uint32_t> fresh = viewtest::Render(view);
        EXPECT_EQ(fresh, scrolled) << "bar " << s.bar << " at " << s.pos;
        // Spot check: the item under the top-left corner.
        const int top = view.ScrollY() / 30;
        // At scroll position 37 the top line belongs to item 37 / 30 = 1.
        EXPECT_EQ(ItemColor(top), Shown(1, 0)) << s.pos;
    }
}

TEST_F(ViewFixture, ThreeByThreeGridIsDrawnInOnePaint) {
    // The nine items fill 180 by 180 exactly, so no scroll bar appears and each item is in view.
    Make(180, 180);
    for (int i = 0; i < 9; ++i) view.AddItem((i % 3) * 60, (i / 3) * 60, 60, 60);
    view.Relayout();
    // The count restarts so that the draws made during layout are not in it.
    view.draws = 0;
    view.PaintAll();
    EXPECT_EQ(9, view.draws);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ItemColor(i), Shown((i % 3) * 60 + 30, (i / 3) * 60 + 30)) << i;
    // A part of the picture: only the items that meet it.
    view.draws = 0;
    view.PaintRect(50, 50, 70, 70);
    // The area starts at (50, 50) and crosses the item borders at 60 both ways, so it meets items
    // 0, 1, 3 and 4.
    EXPECT_EQ(4, view.draws);
    EXPECT_EQ(ItemColor(4), Shown(65, 65));
}

TEST_F(ViewFixture, HoverCursorAndLeave) {
    Make(300, 200);
    view.AddColumn(3, 300, 50);
    view.AddItem(0, 150, 300, 50, false);  // no key
    view.Relayout();
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_EQ(arrow, view.Cursor());
    ::SendMessageW(view.Handle(), WM_MOUSEMOVE, 0, Point(10, 60));
    EXPECT_EQ(hand, view.Cursor());
    EXPECT_EQ(view.items[1].key, view.KeyUnderCursor());
    EXPECT_EQ(1, view.items[1].hover);
    EXPECT_EQ(kHovered, Shown(10, 60));
    EXPECT_EQ(ItemColor(0), Shown(10, 10));
    ::SendMessageW(view.Handle(), WM_MOUSEMOVE, 0, Point(10, 160));
    EXPECT_EQ(arrow, view.Cursor());
    // An item without a key still gets its hover flag and colour, but reports key 0 and keeps the
    // arrow.
    EXPECT_EQ(0, view.KeyUnderCursor());
    EXPECT_EQ(0, view.items[1].hover);
    EXPECT_EQ(1, view.items[3].hover);
    // The item the mouse has left must be redrawn in its plain colour, not just lose its flag.
    EXPECT_EQ(ItemColor(1), Shown(10, 60));
    ::SendMessageW(view.Handle(), WM_MOUSEMOVE, 0, Point(10, 10));
    EXPECT_EQ(hand, view.Cursor());
    ::SendMessageW(view.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(view.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The view sets its stored cursor when Windows asks for one over the client area.
    EXPECT_EQ(hand, ::GetCursor());
    ::SendMessageW(view.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(arrow, view.Cursor());
    EXPECT_EQ(0, view.KeyUnderCursor());
    for (const ViewItem& it : view.items) EXPECT_EQ(0, it.hover);
    EXPECT_EQ(ItemColor(0), Shown(10, 10));
}

TEST_F(ViewFixture, ZeroSizeKeepsThePicture) {
    Make(200, 200);
    view.AddColumn(3, 200, 50);
    view.Relayout();
    HDC before = view.MemDC();
    ::MoveWindow(view.Handle(), 0, 0, 0, 100, FALSE);
    // A width of 0 leaves no area for a new picture, so the old surface stays, with the same
    // handle.
    EXPECT_EQ(before, view.MemDC());
    ::MoveWindow(view.Handle(), 0, 0, 150, 120, FALSE);
    EXPECT_NE(nullptr, view.MemDC());
    int w = 0, h = 0;
    SurfaceBits(view.MemDC(), &w, &h);
    RECT c;
    ::GetClientRect(view.Handle(), &c);
    // The new picture has the size of the client area, which scroll bars may make smaller than the
    // 150 by 120 window.
    EXPECT_EQ(c.right, w);
    EXPECT_EQ(c.bottom, h);
    EXPECT_LT(w, 151);
}

TEST_F(ViewFixture, NoDeviceContextLeftAfterHoversResizesAndScrolls) {
    Make(200, 200);
    view.AddColumn(20, 200, 40);
    view.Relayout();
    // Each run mixes hovers, leaves, four window widths from 180 to 210 and scrolling. It ends
    // with the mouse gone and the window at 200 by 200, so two runs finish in the same state and
    // their object counts can be compared.
    auto cycle = [&] {
        for (int i = 0; i < 200; ++i) {
            ::SendMessageW(view.Handle(), WM_MOUSEMOVE, 0, Point(20, (i * 13) % 190));
            if (i % 20 == 0) ::SendMessageW(view.Handle(), WM_MOUSELEAVE, 0, 0);
            if (i % 10 == 0) ::MoveWindow(view.Handle(), 0, 0, 180 + (i % 40), 200, FALSE);
            if (i % 7 == 0) {
                ::SetScrollPos(view.Handle(), SB_VERT, (i * 17) % 500, FALSE);
                ::SendMessageW(view.Handle(), WM_VSCROLL, SB_THUMBPOSITION, 0);
            }
        }
        ::SendMessageW(view.Handle(), WM_MOUSELEAVE, 0, 0);
        ::MoveWindow(view.Handle(), 0, 0, 200, 200, FALSE);
    };
    // The first run is a warm-up: objects created once and then kept are already in the count
    // taken after it.
    cycle();
    const DWORD before = viewtest::GdiObjects();
    cycle();
    EXPECT_EQ(before, viewtest::GdiObjects());
    // Without this check the test for live surfaces could pass just because none was recorded.
    EXPECT_GT(view.handed.dcs.size(), 0u);
    EXPECT_EQ(0, view.handed.Live(view.MemDC()));
    EXPECT_EQ(0, view.pictures.Live(view.MemDC()));
    HDC last = view.MemDC();
    view.Destroy();
    EXPECT_EQ(nullptr, view.MemDC());
    // GetObjectType returns 0 for a handle that is no longer valid, so the last picture was really
    // deleted.
    EXPECT_EQ(0, ::GetObjectType(last));
    EXPECT_EQ(0, view.GetItemCount());
    // Every user copes with no picture.
    view.PaintAll();
    view.RedrawItem(0);
    view.ScrollVert(10, 0);
}

TEST(ViewPopup, PopupViewsGetTheirOwnClass) {
    ColorView view;
    ASSERT_TRUE(view.CreateView(RECT{0, 0, 120, 80}, nullptr, WS_POPUP));
    wchar_t name[32] = {};
    ::GetClassNameW(view.Handle(), name, 32);
    EXPECT_STREQ(L"TView", name);
    // Windows sends double-click messages only to classes with CS_DBLCLKS.
    EXPECT_TRUE(::GetClassLongW(view.Handle(), GCL_STYLE) & CS_DBLCLKS);
    EXPECT_NE(nullptr, view.MemDC());
}

}  // namespace
