// The search dialog on a real page window: shown by the page command, label suggestions, results grouped
// per page with their dates, no-hit searches that empty the list, Enter in the combo box, opening a result.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "BitmapFromDc.h"
#include "CDlgSearch.h"
#include "PageWindowFixture.h"

using pagetest::PageWindowTest;

namespace {

// Fixture with three dated pages, of which p_open is the one shown and the other two receive the
// text to find. Tests write boxes straight into the book's table, open the page, then drive the
// dialog with the window messages that a user's clicks and keys would cause. A box added after a
// search appears only once another search runs.
class SearchDialogTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        if (HasFatalFailure()) return;
        AddPage(L"p_old", L"2023-05-06 09:00:00");
        AddPage(L"p_jan", L"2024-01-31 21:00:00");
        AddPage(L"p_open", L"2024-03-01 08:00:00");  // the page shown, without boxes
    }
    // The counter gives each box its own Idt, box1, box2 and so on, so one page can hold several
    // boxes.
    void Box(const std::wstring& page, const std::wstring& text) {
        ASSERT_TRUE(ExecSql(book_,
                            {L"insert into T_RichEditS (Idt, IdtPage, Text, UpdateDateTime) values (?, ?, ?, ?)",
                             {L"box" + std::to_wstring(++boxes_), page, text, L"2024-01-01 00:00:00"}},
                            nullptr, false));
    }
    // SendMessage returns only after the command has been handled, so the dialog is already shown
    // when it is fetched. Open() must have been called before.
    CDlgSearch& Show() {
        ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(ID_PAGE_SEARCH, 0), 0);
        return diary_->SearchDialog();
    }
    // Sends the button's click notification directly. It is handled before this returns, so
    // callers can read the results at once.
    static void Find(CDlgSearch& search, const std::wstring& text) {
        ::SetDlgItemTextW(search.Handle(), CDlgSearch::kText, text.c_str());
        ::SendMessageW(search.Handle(), WM_COMMAND, MAKEWPARAM(CDlgSearch::kFind, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(search.Handle(), CDlgSearch::kFind)));
    }
    // The page window opened, its search dialog shown and `text` searched.
    CDlgSearch& OpenAndFind(const std::wstring& text) {
        Open();
        CDlgSearch& search = Show();
        Find(search, text);
        return search;
    }
    // Returns a copy, which stays valid when a later search rebuilds the list. A missing item
    // gives an empty result, so the expectations fail instead of a null pointer being read.
    static SearchResultItem Item(CDlgSearch& search, int index) {
        const SearchResultItem* item = static_cast<const SearchResultItem*>(search.View().GetItem(index));
        return item ? *item : SearchResultItem();
    }
    int boxes_ = 0;
};

TEST_F(SearchDialogTest, ThePageCommandShowsOneDialogOwnedByThePageAndCancelOnlyHidesIt) {
    Open();
    CDlgSearch& search = Show();
    const HWND wnd = search.Handle();
    ASSERT_TRUE(::IsWindow(wnd));
    EXPECT_TRUE(::IsWindowVisible(wnd));
    EXPECT_EQ(Page(), ::GetWindow(wnd, GW_OWNER));
    RECT page = {}, dialog = {};
    ::GetWindowRect(Page(), &page);
    ::GetWindowRect(wnd, &dialog);
    // Halving whole numbers can lose half a pixel, so the centres may differ by one: edges 0 and
    // 101 give 50, not 50.5.
    EXPECT_NEAR((page.left + page.right) / 2, (dialog.left + dialog.right) / 2, 1);
    EXPECT_NEAR((page.top + page.bottom) / 2, (dialog.top + dialog.bottom) / 2, 1);
    Box(L"p_jan", L"Hello World");
    // The lower-case search word must find "World", so case is ignored.
    Find(search, L"world");
    EXPECT_EQ(1, search.View().GetItemCount());
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindow(wnd));
    EXPECT_FALSE(::IsWindowVisible(wnd));
    // The same object and the same window handle show that cancelling hid the dialog and did not
    // destroy and rebuild it.
    EXPECT_EQ(&search, &Show());
    EXPECT_EQ(wnd, search.Handle());
    EXPECT_TRUE(::IsWindowVisible(wnd));
    EXPECT_EQ(1, search.View().GetItemCount());  // the last results stay
}

TEST_F(SearchDialogTest, SuggestionsAreTheBooksLabelsOnceEachInOrder) {
    // Four rows with one label repeated must give three suggestions.
    for (const wchar_t* label : {L"旅行", L"工作", L"旅行", L"Alpha"})
        ASSERT_TRUE(ExecSql(book_, {L"insert into T_PageLabelS (IdtPage, DispLabel) values ('p_jan', ?)", {label}},
                            nullptr, false));
    Open();
    HWND combo = ::GetDlgItem(Show().Handle(), CDlgSearch::kText);
    ASSERT_EQ(3, ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    std::vector<std::wstring> items;
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    EXPECT_EQ(L"Alpha", items[0]);
    // Which of the two Chinese labels comes second is left open; together they must fill the two
    // places after Alpha.
    EXPECT_EQ(2, std::count(items.begin(), items.end(), L"旅行") + std::count(items.begin(), items.end(), L"工作"));
}

TEST_F(SearchDialogTest, ResultsAreOnePerPageNewerFirstWithDatesAndMeasuredSnippets) {
    Box(L"p_old", L"world of yesterday");
    Box(L"p_jan", L"Hello World");
    Box(L"p_jan", L"a whole world of text that goes on well past ten characters");
    AddPage(L"p_none", L"2023-01-01 00:00:00");
    Box(L"p_none", L"nothing to find");
    CDlgSearch& search = OpenAndFind(L"world");
    ASSERT_EQ(2, search.View().GetItemCount());
    const SearchResultItem first = Item(search, 0), second = Item(search, 1);
    EXPECT_EQ(L"p_jan", first.pageIdt);
    EXPECT_EQ(L"2024年1月31日", first.date);
    // A snippet keeps ten characters after the match. In the longer text "world" is followed by "
    // of text t", then the cut is marked with dots. "Hello World" ends with the match, so it gets
    // none.
    EXPECT_EQ((std::vector<std::wstring>{L"Hello World", L"a whole world of text t..."}), first.snippets);
    EXPECT_EQ(L"p_old", second.pageIdt);
    EXPECT_EQ(L"2023年5月6日", second.date);
    ASSERT_EQ(2u, first.snippetHeights.size());
    EXPECT_GT(first.dateHeight, 0);
    // A result's height is its date line, a gap of 7 and its snippets: a date of 20 and two
    // snippets of 16 give 59. The next result starts right at that height.
    EXPECT_EQ(first.dateHeight + 7 + first.snippetHeights[0] + first.snippetHeights[1], first.cy);
    RECT client = {};
    ::GetClientRect(search.View().Handle(), &client);
    EXPECT_EQ(client.right, first.cx);
    EXPECT_EQ(0, first.y);
    EXPECT_EQ(first.cy, second.y);
    SearchResultItem copy;
    EXPECT_TRUE(search.View().FindResult(second.key, copy));
    EXPECT_EQ(L"p_old", copy.pageIdt);
    // An unknown key is reported by the return value.
    EXPECT_FALSE(search.View().FindResult(9999, copy));
}

TEST_F(SearchDialogTest, ANoHitSearchAfterAHitShowsNothingAndScrollsBackToTheTop) {
    // Odd numbers go to p_jan and even ones to p_old, so these 40 boxes give only two results.
    // With the 30 pages below that makes 32.
    for (int i = 0; i < 40; ++i) Box(i % 2 ? L"p_jan" : L"p_old", L"many lines of world text number " + std::to_wstring(i));
    for (int i = 0; i < 30; ++i) {
        const std::wstring idt = L"p_more" + std::to_wstring(i);
        // Seconds from 10 to 39 keep two digits, so the dates stay well formed and differ from one
        // another.
        AddPage(idt, L"2022-01-01 00:00:" + std::to_wstring(10 + i));
        Box(idt, L"world " + std::to_wstring(i));
    }
    CDlgSearch& search = OpenAndFind(L"world");
    ASSERT_EQ(32, search.View().GetItemCount());
    HWND view = search.View().Handle();
    ::SetScrollPos(view, SB_VERT, 200, TRUE);
    ::SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
    // The list must really have scrolled, or finding it at the top later would show nothing.
    ASSERT_GT(search.View().ScrollY(), 0);
    Find(search, L"zebra");
    EXPECT_EQ(0, search.View().GetItemCount());
    // The view's own offset and the scroll bar's position are separate values, and both must
    // return to 0.
    EXPECT_EQ(0, search.View().ScrollY());
    EXPECT_EQ(0, ::GetScrollPos(view, SB_VERT));
    // The list's picture holds no result any more: every pixel is the view's ground.
    RECT client = {};
    ::GetClientRect(view, &client);
    HDC picture = search.View().MemDC();
    ASSERT_TRUE(picture);
    // The corner pixel serves as the ground colour, so the check does not depend on the theme.
    // Every third pixel in both directions is compared with it.
    const COLORREF ground = ::GetPixel(picture, 0, 0);
    int other = 0;
    for (int y = 0; y < client.bottom; y += 3)
        for (int x = 0; x < client.right; x += 3) other += ::GetPixel(picture, x, y) != ground;
    EXPECT_EQ(0, other);
}

TEST_F(SearchDialogTest, AnEmptyTextKeepsTheResultsAndEnterInTheComboSearches) {
    Box(L"p_jan", L"Hello World");
    CDlgSearch& search = OpenAndFind(L"world");
    ASSERT_EQ(1, search.View().GetItemCount());
    Find(search, L"");
    EXPECT_EQ(1, search.View().GetItemCount());
    // This second match is added after the last search, so a count of 2 further down proves that
    // Enter started a new one.
    Box(L"p_old", L"brave new world");
    HWND combo = ::GetDlgItem(search.Handle(), CDlgSearch::kText);
    // Keys typed into a combo box arrive at its inner edit control, so the Enter messages are sent
    // there and not to the combo box.
    HWND edit = ::FindWindowExW(combo, nullptr, L"Edit", nullptr);
    ASSERT_TRUE(edit);
    ::SetWindowTextW(edit, L"World");
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    ::SendMessageW(edit, WM_CHAR, L'\r', 1);
    EXPECT_EQ(2, search.View().GetItemCount());
    EXPECT_EQ(L"World", CDlg::GetItemText(search.Handle(), CDlgSearch::kText, false));
}

TEST_F(SearchDialogTest, ChoosingAResultOpensItsPage) {
    Box(L"p_old", L"world of yesterday");
    Box(L"p_jan", L"Hello World");
    CDlgDiary& page = Open();
    ASSERT_EQ(L"p_open", page.CurrentPage());
    CDlgSearch& search = Show();
    Find(search, L"world");
    ASSERT_EQ(2, search.View().GetItemCount());
    const SearchResultItem second = Item(search, 1);
    // An item's y counts from the top of the list. It serves as a client coordinate here because
    // the list has not been scrolled. With y 60 and a height of 40 the click lands at 80.
    const LPARAM centre = MAKELPARAM(second.cx / 2, second.y + second.cy / 2);
    ::SendMessageW(search.View().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(search.View().Handle(), WM_LBUTTONUP, 0, centre);
    pagetest::Pump();
    EXPECT_EQ(L"p_old", page.CurrentPage());
    // The chosen page is also stored in the book as its current page, not just shown.
    EXPECT_EQ(L"p_old", SysConfGet(book_, L"CurPageIdt", nullptr));
}

// Renders the dialog with results through the compositor; with PENWELL_SHOT_OUT set, the picture is saved.
TEST_F(SearchDialogTest, TheDialogRendersItsResults) {
    Box(L"p_old", L"昨天在公园里散步，看到了很多花。");
    Box(L"p_jan", L"今天我们去公园划船，然后回家吃饭，非常开心的一天。");
    Box(L"p_jan", L"公园");
    CDlgSearch& search = OpenAndFind(L"公园");
    ASSERT_EQ(2, search.View().GetItemCount());
    RECT area = {};
    ::GetWindowRect(search.Handle(), &area);
    // The whole window is painted, frame included, so its rectangle is converted to client
    // coordinates, where left and top can be negative. The picture's origin is therefore the
    // window's corner, which is why the loops below subtract the dialog's window position.
    TScreenToClient(search.Handle(), &area);
    const int w = area.right - area.left, h = area.bottom - area.top;
    VantleDc surface(TCreateColorHDC(search.Handle(), w, h, 0));
    ASSERT_TRUE(surface);
    TPaintHDC(search.Handle(), surface.get(), area, 0);
    std::unique_ptr<Gdiplus::Bitmap> shot(CreateBitmapFromDC(search.Handle(), surface.get(), w, h));
    ASSERT_TRUE(shot);
    // Somewhere in the list's area there is text in the theme's text colour (dark, not the white ground).
    RECT view = {};
    ::GetWindowRect(search.View().Handle(), &view);
    RECT dialog = {};
    ::GetWindowRect(search.Handle(), &dialog);
    int dark = 0;
    for (int y = view.top - dialog.top; y < view.bottom - dialog.top; ++y)
        for (int x = view.left - dialog.left; x < view.right - dialog.left; ++x) {
            Gdiplus::Color c;
            shot->GetPixel(x, y, &c);
            // A pixel counts as text when it is nearly opaque and all three colours are below
            // half. White ground at 255 does not count.
            dark += c.GetA() > 200 && c.GetR() < 128 && c.GetG() < 128 && c.GetB() < 128;
        }
    EXPECT_GT(dark, 20);
    wchar_t out[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"PENWELL_SHOT_OUT", out, MAX_PATH)) {
        CLSID png;
        ASSERT_GE(GetEncoderClsid(L"image/png", &png), 0);
        EXPECT_EQ(Gdiplus::Ok, shot->Save(out, &png, nullptr));
    }
}

}  // namespace
