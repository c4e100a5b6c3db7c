// The name list view: row order, wrapping, lookup by name, hover and selection pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "CViewGroupName.h"
#include "ThemeColors.h"
#include "ViewTestSupport.h"

namespace {

using viewtest::Near;
using viewtest::Premultiplied;

// Runs a CViewGroupName in a real child window and checks it through the fields of its rows, the
// pixels of its memory picture and its key and name lookups. The fixture gives each test a fresh
// parent and view; a test then adds names and calls Relayout before it reads positions or pixels.
// Mouse input goes in through SendMessage, which returns only after the view has handled it, so
// the next line can check the effect. Row indexes follow the order of the list, while the screen
// shows that order reversed.
struct NameListFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(view.CreateView(RECT{0, 0, 220, 400}, parent.get(), WS_CHILD | WS_VISIBLE));
    }
    const ViewGroupItem& Row(int i) { return *static_cast<ViewGroupItem*>(view.GetItem(i)); }
    uint32_t Shown(int x, int y) { return PixelAt(view.MemDC(), x, y); }

    // Members are destroyed in reverse order, so the view goes before the parent window that holds
    // it.
    raii::Window parent = viewtest::MakeParent();
    CViewGroupName view;
};

TEST_F(NameListFixture, RowsAddedLastAreShownOnTop) {
    view.AddItem(L"a", L"A");
    view.AddItem(L"b", L"B");
    view.AddItem(L"c", L"C");
    view.Relayout();
    ASSERT_EQ(3, view.GetItemCount());
    const int h = Row(0).cy;
    EXPECT_GT(h, 16);
    EXPECT_EQ(0, Row(2).y);
    EXPECT_EQ(h, Row(1).y);
    // Index order and screen order are opposite: with three rows of height h, index 2 sits at 0,
    // index 1 at h and index 0 at 2h.
    EXPECT_EQ(2 * h, Row(0).y);
    RECT c;
    ::GetClientRect(view.Handle(), &c);
    EXPECT_EQ(c.right, Row(0).cx);
    EXPECT_EQ(3 * h, view.GetTotalHeight());
    EXPECT_EQ(L"b", view.GetNameByKey(Row(1).key));
    // An unknown key gives an empty string, not a failure.
    EXPECT_EQ(L"", view.GetNameByKey(999));
}

TEST_F(NameListFixture, InsertBeforeAnIndexAndPastTheEnd) {
    view.AddItem(L"a", L"A");
    view.AddItem(L"b", L"B");
    view.AddItem(L"x", L"X", 1);
    view.AddItem(L"z", L"Z", 99);  // past the end: appended
    ASSERT_EQ(4, view.GetItemCount());
    EXPECT_EQ(L"a", Row(0).name);
    EXPECT_EQ(L"x", Row(1).name);
    EXPECT_EQ(L"b", Row(2).name);
    EXPECT_EQ(L"z", Row(3).name);
    // The key follows the number of names added: this was the fourth AddItem call.
    EXPECT_EQ(4, Row(3).key);
}

TEST_F(NameListFixture, WrappingGrowsTheRow) {
    view.AddItem(L"short", L"短");
    view.AddItem(L"long", std::wstring(60, L'字'));
    view.Relayout();
    // Sixty wide characters can't share one line of a 220 pixel view, so the row must grow by more
    // than 16 pixels over the one-line row.
    EXPECT_GT(Row(1).cy, Row(0).cy + 16);
    EXPECT_EQ(Row(1).cy, Row(0).y);
    EXPECT_EQ(Row(0).cy + Row(1).cy, view.GetTotalHeight());
}

struct SelectCase {
    const wchar_t* name;
    int expected;  // index of the row selected, -1 for none
};

class SelectByNameTable : public NameListFixture, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectByNameTable, SelectsTheMatchOrTheFirstRow) {
    view.AddItem(L"Alpha", L"Alpha");
    view.AddItem(L"Beta", L"Beta");
    view.AddItem(L"beta", L"beta");
    view.Relayout();
    view.SelectByName(GetParam().name, true);
    // "BETA" fits rows 1 and 2 when case is ignored, and the lower index wins. Checking all three
    // rows also proves that no second row is selected.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == GetParam().expected ? 1 : 0, Row(i).selected) << i;
}

INSTANTIATE_TEST_SUITE_P(Names, SelectByNameTable,
                         ::testing::Values(SelectCase{L"Beta", 1}, SelectCase{L"BETA", 1}, SelectCase{L"alpha", 0},
                                           SelectCase{L"none", 0}, SelectCase{L"", 0}));

TEST_F(NameListFixture, SelectByNameOnAnEmptyListDoesNothing) {
    view.Relayout();
    // The fallback to the first row has no row to take here.
    view.SelectByName(L"any", true);
    EXPECT_EQ(0, view.GetItemCount());
    EXPECT_EQ(0, view.GetTotalHeight());
    EXPECT_EQ(0u, Shown(10, 10));
}

TEST_F(NameListFixture, HoverAndSelectionPixels) {
    // The theme colour is a global, so it is put back at the end. The checks between are EXPECT
    // and not ASSERT, because an ASSERT that fails would return before the restore.
    const DWORD saved = g_AppColor;
    g_AppColor = 0xFF3060C0;
    view.AddItem(L"a", L"A");
    view.AddItem(L"b", L"B");
    view.Relayout();
    // Probes at w - 3 lie near the right edge, clear of the one-letter text at the left.
    const int w = Row(0).cx;  // row 1 on top, row 0 below
    const int y1 = Row(1).y + 3, y0 = Row(0).y + 3;
    // Plain rows: nothing behind the text.
    EXPECT_EQ(0u, Shown(w - 3, y1));
    ::SendMessageW(view.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(w - 3, y1));
    EXPECT_TRUE(Near(Premultiplied(ScaleAlpha(g_AppColor, 0.6)), Shown(w - 3, y1))) << std::hex << Shown(w - 3, y1);
    EXPECT_EQ(0u, Shown(w - 3, y0));
    view.SelectByName(L"b", true);
    // The row is now both hovered and selected: the fill drops from 0.6 to 0.3 of the alpha, and a
    // line in the full colour appears at x = 0.
    EXPECT_TRUE(Near(Premultiplied(ScaleAlpha(g_AppColor, 0.3)), Shown(w - 3, y1))) << std::hex << Shown(w - 3, y1);
    EXPECT_EQ(Premultiplied(g_AppColor), Shown(0, y1 + 5));
    // Leaving keeps the line and drops the fill.
    ::SendMessageW(view.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(0u, Shown(w - 3, y1));
    EXPECT_EQ(Premultiplied(g_AppColor), Shown(0, y1 + 5));
    EXPECT_EQ(0u, Shown(0, y0 + 5));
    g_AppColor = saved;
}

TEST_F(NameListFixture, TextIsDrawnInTheRowAfterTheMargin) {
    view.AddItem(L"a", L"全全全全");
    view.Relayout();
    const ViewGroupItem& r = Row(0);
    // Any pixel with alpha counts as ink; columns 0 to 10 are the margin and must stay empty.
    int inked = 0, inMargin = 0;
    for (int y = 0; y < r.cy; ++y)
        for (int x = 0; x < r.cx; ++x)
            if (Shown(x, y) >> 24) (x < 11 ? inMargin : inked)++;
    EXPECT_GT(inked, 10);
    EXPECT_EQ(0, inMargin);
}

TEST_F(NameListFixture, KeepSelectionIsOnFromTheStart) {
    view.AddItem(L"a", L"A");
    view.Relayout();
    const int x = 20, y = Row(0).y + Row(0).cy / 2;
    ::SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(view.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ::SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(view.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    // Two clicks on one row would toggle it off again if the view did not keep its selection.
    EXPECT_EQ(1, Row(0).selected);
    ::SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 390));
    // The press at y = 390 lands below the only row and must not clear the selection either.
    EXPECT_EQ(1, Row(0).selected);
    EXPECT_EQ(Row(0).key, view.GetSelectedKey());
}

}  // namespace
