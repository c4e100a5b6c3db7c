// The formatting tool bar over fake text boxes: its controls, refresh, toggles stored through the box,
// sizes and line heights, styles, colours, web search, boxes that are gone, and its place under the box.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "CDlgColorSel.h"
#include "SqlFunctions.h"
#include "TDrawManager.h"
#include "ThemeColors.h"
#include "ToolBarFixture.h"

using toolbartest::FakeBox;
using toolbartest::OpenedAddresses;
using toolbartest::ToolBarTest;

namespace {

// Control ids that must exist after initialisation, and that are all clicked once the served box
// is gone. A button added to the bar is covered by those two tests only if its id is listed here.
const int kAllButtons[] = {201, 231, 232, 233, 234, 241, 246, 250, 254, 111, 251,
                           253, 243, 244, 245, 252, 248, 247, 249, 236, 239, 242};

// The colours of a button's drawing objects (its image tint and its menu ground).
std::vector<DWORD> DrawColors(HWND wnd) {
    std::vector<DWORD> colors;
    for (TDraw* d : DrawManager().List(wnd)) {
        // An image takes its colour from the tint and a menu ground from its own colour field.
        // Objects of other kinds are passed over, so a window without these two gives an empty
        // list.
        if (auto* image = dynamic_cast<TDrawImage*>(d))
            colors.push_back(image->tint);
        else if (dynamic_cast<TDrawMenuBk*>(d))
            colors.push_back(d->color);
    }
    return colors;
}

}  // namespace

TEST_F(ToolBarTest, InitialisationFillsTheCombosMakesCheckButtonsAndFitsTheHeight) {
    FakeBox& box = Box();
    HWND bar = ShowFor(box);
    ASSERT_TRUE(bar);
    for (int id : kAllButtons) EXPECT_TRUE(Item(id)) << id;
    EXPECT_EQ(7, ::SendMessageW(Item(CDlgMenuRichEdit::kLineHeight), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(16, ::SendMessageW(Item(CDlgMenuRichEdit::kFontSize), CB_GETCOUNT, 0, 0));
    // A start index of -1 makes the combo search its whole list from the top, and only a complete
    // match counts.
    EXPECT_NE(CB_ERR, ::SendMessageW(Item(CDlgMenuRichEdit::kLineHeight), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(L"1.15")));
    EXPECT_NE(CB_ERR, ::SendMessageW(Item(CDlgMenuRichEdit::kFontSize), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(L"72")));
    EXPECT_GT(::SendMessageW(Item(CDlgMenuRichEdit::kFontName), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(200, ::SendMessageW(Item(CDlgMenuRichEdit::kFontName), CB_GETDROPPEDWIDTH, 0, 0));
    // The low four bits of a button's style hold its type as a number, not as separate flags. They
    // are masked out and compared for equality, as testing single bits would confuse one type with
    // another.
    for (int id : {234, 241, 253, 243, 244, 245, 252})
        EXPECT_EQ(BS_3STATE, ::GetWindowLongPtrW(Item(id), GWL_STYLE) & 0x0F) << id;
    EXPECT_EQ(BS_PUSHBUTTON, ::GetWindowLongPtrW(Item(201), GWL_STYLE) & 0x0F);
    // The combo's first child window is its edit field, and the read-only style sits on that field
    // rather than on the combo.
    HWND field = ::GetWindow(Item(CDlgMenuRichEdit::kLineHeight), GW_CHILD);
    ASSERT_TRUE(field);
    EXPECT_TRUE(::GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
    // The bottom edge is the lowest control's.
    RECT w, lowest;
    ::GetWindowRect(bar, &w);
    ::GetWindowRect(Item(253), &lowest);
    // Control 253 is taken as the lowest one. If the layout changes so that another control
    // reaches further down, this id has to change with it.
    EXPECT_EQ(lowest.bottom, w.bottom);
    EXPECT_GT(w.bottom - w.top, 40);
}

TEST_F(ToolBarTest, ShowingPlacesTheBarUnderTheBoxTopmostAndRefreshesIt) {
    FakeBox& box = Box({40, 30, 340, 190});
    // The state is set on the editor before the bar is shown, so whatever the controls display
    // below must have been read from the box by the refresh.
    TRichEditSetFontSize(box.editor, 14);
    TRichEditSetFontStyle(box.editor, 1);
    TRichEditSetLineHeight(box.editor, 1.15f);
    TRichEditSetAutoChangeLine(box.editor, TRUE);
    TRichEditEnableUrl(box.editor, FALSE);
    HWND bar = ShowFor(box);
    RECT b, w;
    ::GetWindowRect(box.wnd, &b);
    ::GetWindowRect(bar, &w);
    EXPECT_EQ(b.left, w.left);
    // The bar starts 3 pixels below the box. In screen coordinates, a box whose bottom edge is at
    // 190 puts the top of the bar at 193.
    EXPECT_EQ(b.bottom + 3, w.top);
    EXPECT_TRUE(::IsWindowVisible(bar));
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(box.wnd, g_RichEditToolBar.TargetBox());
    // The icon picker follows the bar's target even though it has not been opened here.
    EXPECT_EQ(box.wnd, g_RichEditToolBar.IconPicker().TargetBox());
    EXPECT_EQ(L"14", ItemText(CDlgMenuRichEdit::kFontSize));
    EXPECT_EQ(L"1.15", ItemText(CDlgMenuRichEdit::kLineHeight));
    // Two buttons are expected checked and two unchecked, so a refresh that treated all of them
    // alike would fail.
    EXPECT_TRUE(Checked(CDlgMenuRichEdit::kBold));
    EXPECT_FALSE(Checked(CDlgMenuRichEdit::kItalic));
    EXPECT_TRUE(Checked(CDlgMenuRichEdit::kWrap));
    EXPECT_FALSE(Checked(CDlgMenuRichEdit::kUrl));
    // A second box takes the shown bar over and its state.
    FakeBox& other = Box({40, 220, 340, 300});
    // Only the size is set on the second box. The line height of 1 and the unchecked bold button
    // must come from its untouched state, which proves that nothing of the first box's 1.15 and
    // bold remains.
    TRichEditSetFontSize(other.editor, 9);
    g_RichEditToolBar.ShowFor(other.wnd);
    EXPECT_EQ(other.wnd, g_RichEditToolBar.TargetBox());
    EXPECT_EQ(L"9", ItemText(CDlgMenuRichEdit::kFontSize));
    EXPECT_EQ(L"1", ItemText(CDlgMenuRichEdit::kLineHeight));
    EXPECT_FALSE(Checked(CDlgMenuRichEdit::kBold));
    // Only the box it serves hides it.
    g_RichEditToolBar.HideFor(box.wnd);
    EXPECT_TRUE(::IsWindowVisible(bar));
    g_RichEditToolBar.HideFor(other.wnd);
    EXPECT_FALSE(::IsWindowVisible(bar));
}

TEST_F(ToolBarTest, TogglesReachTheEditorAndAreStoredThroughTheBox) {
    // Ties a button to the editor query that reports its state and to the column name under which
    // the box is asked to store it.
    struct Case {
        int id;
        BOOL (*is)(HWND);
        const wchar_t* column;
    } cases[] = {
        {CDlgMenuRichEdit::kWrap, TRichEditIsAutoChangeLine, L"AutoChangeLine"},
        {CDlgMenuRichEdit::kAutoSize, TRichEditIsAutoExternWH, L"AutoExternWH"},
        {CDlgMenuRichEdit::kUrl, TRichEditIsEnableUrl, L"IsEnableUrl"},
    };
    FakeBox& box = Box();
    ShowFor(box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        box.stored.clear();
        // The starting state is read from the editor instead of assumed, so the test holds
        // whichever way a setting starts out.
        const bool before = c.is(box.editor) != 0;
        Click(c.id);
        EXPECT_EQ(!before, c.is(box.editor) != 0);
        EXPECT_EQ(!before, Checked(c.id));
        ASSERT_EQ(1u, box.stored.size());
        // With wrapping on at the start, the first click must store "AutoChangeLine=0" and the
        // second "AutoChangeLine=1", one entry for each click.
        EXPECT_EQ(std::wstring(c.column) + (before ? L"=0" : L"=1"), box.stored[0]);
        // The second click brings the setting back to where it began, so no case leaves a changed
        // editor to the next one.
        Click(c.id);
        EXPECT_EQ(before, c.is(box.editor) != 0);
        EXPECT_EQ(before, Checked(c.id));
        ASSERT_EQ(2u, box.stored.size());
        EXPECT_EQ(std::wstring(c.column) + (before ? L"=1" : L"=0"), box.stored[1]);
        // After a click the keyboard focus must be in the editor again, otherwise typing would go
        // to the bar.
        EXPECT_EQ(box.editor, ::GetFocus());
    }
}

TEST_F(ToolBarTest, FontSizesAreClampedAndReachTheEditor) {
    FakeBox& box = Box();
    ShowFor(box);
    // Starts at the upper limit: growing must leave 72 alone, and one step down must then give 71
    // in both the field and the editor.
    TRichEditSetFontSize(box.editor, 72);
    Click(CDlgMenuRichEdit::kGrow);
    EXPECT_EQ(L"72", ItemText(CDlgMenuRichEdit::kFontSize));
    EXPECT_EQ(72, TRichEditGetFontSize(box.editor));
    Click(CDlgMenuRichEdit::kShrink);
    EXPECT_EQ(L"71", ItemText(CDlgMenuRichEdit::kFontSize));
    EXPECT_EQ(71, TRichEditGetFontSize(box.editor));
    Choose(CDlgMenuRichEdit::kFontSize, L"18");
    EXPECT_EQ(18, TRichEditGetFontSize(box.editor));
    EXPECT_EQ(box.editor, ::GetFocus());
    struct Typed {
        const wchar_t* text;
        const wchar_t* field;
        int size;
    } typed[] = {{L"20", L"20", 20}, {L"300", L"72", 72}, {L"-4", L"0", 72}, {L"abc", L"0", 72}, {L"11", L"11", 11}};
    // The rows depend on their order. 300 is cut to 72, and the next two rows show 0 in the field
    // while the editor keeps that 72. The last row shows that a valid size is accepted again
    // afterwards.
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        TypeInto(CDlgMenuRichEdit::kFontSize, t.text);
        EXPECT_EQ(t.field, ItemText(CDlgMenuRichEdit::kFontSize));
        EXPECT_EQ(t.size, TRichEditGetFontSize(box.editor));  // the editor ignores sizes below 1
    }
    // "-" at 0 stays 0.
    TypeInto(CDlgMenuRichEdit::kFontSize, L"1");
    Click(CDlgMenuRichEdit::kShrink);
    EXPECT_EQ(L"0", ItemText(CDlgMenuRichEdit::kFontSize));
}

TEST_F(ToolBarTest, LineHeightsAreClampedBetweenOneAndFive) {
    FakeBox& box = Box();
    ShowFor(box);
    struct Case {
        const wchar_t* text;
        double applied;
        const wchar_t* field;
    } cases[] = {{L"0.5", 1.0, L"1"}, {L"1.15", 1.15, L"1.15"}, {L"2", 2.0, L"2"},
                 {L"9", 5.0, L"5"},   {L"x", 1.0, L"1"},        {L"nan", 1.0, L"1"}};
    // "x" and "nan" must both end at 1. "nan" has a row of its own because standard number parsing
    // accepts it, and it compares false with either limit, so a plain clamp would let it through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypeInto(CDlgMenuRichEdit::kLineHeight, c.text);
        // The line height is set as a float, and 1.15 has no exact binary form, so the values are
        // compared with a tolerance.
        EXPECT_NEAR(c.applied, TRichEditGetCurLineHeight(box.editor), 1e-4);
        // The field is rewritten with the value that was applied: typing 0.5 leaves "1" and typing
        // 9 leaves "5".
        EXPECT_EQ(c.field, ItemText(CDlgMenuRichEdit::kLineHeight));
    }
    Choose(CDlgMenuRichEdit::kLineHeight, L"1.5");
    EXPECT_NEAR(1.5, TRichEditGetCurLineHeight(box.editor), 1e-4);
    EXPECT_EQ(box.editor, ::GetFocus());
}

TEST_F(ToolBarTest, StyleButtonsToggleTheSelectionAndShowTheCaretFormat) {
    FakeBox& box = Box();
    box.Type(L"今天天气");
    ShowFor(box);
    // The selection has to last through all eight clicks, since each style is both set and removed
    // on the same text.
    box.SelectAll();
    struct Case {
        int id, bit;
    } cases[] = {{CDlgMenuRichEdit::kBold, 1}, {CDlgMenuRichEdit::kItalic, 2}, {CDlgMenuRichEdit::kUnderline, 4},
                 {CDlgMenuRichEdit::kStrike, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Click(c.id);
        // Only the bit of the clicked style is tested. The second click clears it again, so every
        // case starts from text without the earlier styles.
        EXPECT_TRUE(TRichEditGetFontStyle(box.editor) & c.bit);
        EXPECT_TRUE(Checked(c.id));
        Click(c.id);
        EXPECT_FALSE(TRichEditGetFontStyle(box.editor) & c.bit);
        EXPECT_FALSE(Checked(c.id));
    }
}

TEST_F(ToolBarTest, FontNamesApplyOnlyListedFaces) {
    FakeBox& box = Box();
    ShowFor(box);
    HWND combo = Item(CDlgMenuRichEdit::kFontName);
    ASSERT_GT(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    // The face is taken from the combo itself, so the test does not depend on which fonts are
    // installed.
    wchar_t first[260] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    TypeInto(CDlgMenuRichEdit::kFontName, L"No Such Face 123");
    wchar_t face[260] = {};
    TRichEditGetCurFontName(box.editor, face, 260);
    EXPECT_STRNE(L"No Such Face 123", face);
    // The listed name is typed in capitals and with blanks around it, and must still be matched to
    // its entry.
    std::wstring upper = first;
    for (wchar_t& ch : upper) ch = static_cast<wchar_t>(::towupper(ch));
    TypeInto(CDlgMenuRichEdit::kFontName, (L"  " + upper + L" ").c_str());
    TRichEditGetCurFontName(box.editor, face, 260);
    // Case is ignored here, so the editor may hold the name as listed or as typed.
    EXPECT_EQ(0, ::_wcsicmp(first, face)) << face;
}

TEST_F(ToolBarTest, TheChosenTextColourAndNoHighlightReachTheEditorAndTheButtons) {
    FakeBox& box = Box();
    ShowFor(box);
    Click(CDlgMenuRichEdit::kTextColor);
    HWND picker = g_RichEditToolBar.ColorPicker();
    ASSERT_TRUE(picker && ::IsWindow(picker));
    EXPECT_TRUE(::IsWindowVisible(picker));
    // The picker is shared by both colour buttons, and the "no colour" button must be hidden when
    // it was opened for the text colour.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(picker, CDlgColorSel::kNoColor)));
    EXPECT_TRUE(g_RichEditToolBar.IsOwnWindow(picker));
    // The window object behind the handle is needed to find where a colour cell lies. The handle
    // alone would not tell where to click.
    auto* sel = dynamic_cast<CDlgColorSel*>(classlib::Window::FromHandle(picker));
    ASSERT_TRUE(sel);
    const RECT red = sel->StandardCells()[1].rect;
    ::SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((red.left + red.right) / 2, (red.top + red.bottom) / 2));
    // Runs whatever the click left in the message queue, so the choice has reached the editor
    // before it is read.
    toolbartest::Pump();
    EXPECT_EQ(0xFFFF0000u, TRichEditGetCurTextColor(box.editor));
    for (DWORD c : DrawColors(Item(CDlgMenuRichEdit::kTextColor))) EXPECT_EQ(0xFFFF0000u, c);
    // "No colour" is offered only for the highlight, and clears it.
    TRichEditSetTextBkColor(box.editor, 0xFF00FF00);
    // The picker may already have closed itself after the choice, so the handle is checked before
    // it is destroyed.
    if (::IsWindow(picker)) ::DestroyWindow(picker);
    Click(CDlgMenuRichEdit::kBackColor);
    picker = g_RichEditToolBar.ColorPicker();
    ASSERT_TRUE(picker && ::IsWindow(picker));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(picker, CDlgColorSel::kNoColor)));
    ::SendMessageW(picker, WM_COMMAND, MAKEWPARAM(CDlgColorSel::kNoColor, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(picker, CDlgColorSel::kNoColor)));
    toolbartest::Pump();
    EXPECT_EQ(0u, TRichEditGetCurTextBkColor(box.editor));
    // Without a highlight the button is drawn in the theme colour, because a colour of 0 has no
    // alpha and would leave it invisible.
    for (DWORD c : DrawColors(Item(CDlgMenuRichEdit::kBackColor))) EXPECT_EQ(g_AppColor, c);
    // The text colour is never set to none.
    if (::IsWindow(picker)) ::DestroyWindow(picker);
    // The click makes the text colour the one being chosen. The message that follows then hands
    // the bar a colour of 0 directly, past the picker that hides this choice, and the red from
    // before must stay.
    Click(CDlgMenuRichEdit::kTextColor);
    ::SendMessageW(Bar(), WM_PENWELL_COLORCHOSEN, 0, 0);
    EXPECT_EQ(0xFFFF0000u, TRichEditGetCurTextColor(box.editor));
}

// A colour cell chosen from either colour button: the colour applies, the picker closes and the keyboard
// focus is back in the box, where typing goes on.
TEST_F(ToolBarTest, ChoosingAColourClosesThePickerAndTypingGoesOnInTheBox) {
    struct Case {
        int button;
        DWORD (*read)(HWND);
    };
    // Both buttons go through the same steps; only the editor query that reads the result back
    // differs.
    const Case cases[] = {{CDlgMenuRichEdit::kTextColor, &TRichEditGetCurTextColor},
                          {CDlgMenuRichEdit::kBackColor, &TRichEditGetCurTextBkColor}};
    FakeBox& box = Box();
    for (const Case& c : cases) {
        ShowFor(box);
        ::SetFocus(box.editor);
        Click(c.button);
        HWND picker = g_RichEditToolBar.ColorPicker();
        ASSERT_TRUE(picker && ::IsWindow(picker)) << c.button;
        ::SetActiveWindow(picker);
        ::SetFocus(picker);
        // Activation and focus were just moved into the picker, where a real click would put them.
        // Without that, the focus check below could pass simply because the editor had never lost
        // it.
        auto* sel = dynamic_cast<CDlgColorSel*>(classlib::Window::FromHandle(picker));
        ASSERT_TRUE(sel);
        const RECT red = sel->StandardCells()[1].rect;
        ::SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELPARAM((red.left + red.right) / 2, (red.top + red.bottom) / 2));
        toolbartest::Pump();
        EXPECT_EQ(0xFFFF0000u, c.read(box.editor)) << c.button;
        // Both a destroyed picker and one that is merely hidden count as closed.
        EXPECT_FALSE(::IsWindow(picker) && ::IsWindowVisible(picker)) << c.button;
        // The bar must also forget the handle, so that the next click does not work with a picker
        // that is gone.
        EXPECT_EQ(nullptr, g_RichEditToolBar.ColorPicker()) << c.button;
        EXPECT_EQ(box.editor, ::GetFocus()) << c.button;
        // The character is sent to whichever window has the focus, so the text grows by one only
        // if that window is the box's editor.
        const std::wstring before = box.Text();
        ::SendMessageW(::GetFocus(), WM_CHAR, L'x', 1);
        EXPECT_EQ(before.size() + 1, box.Text().size()) << c.button;
    }
}

TEST_F(ToolBarTest, ARefreshShowsAColourWithoutAlphaInTheThemeColour) {
    FakeBox& box = Box();
    // Both colours are set before the bar is shown: 0 has no alpha and must be replaced by the
    // theme colour, while 0xFF123456 is opaque and must appear as it is.
    TRichEditSetTextBkColor(box.editor, 0);
    TRichEditSetTextColor(box.editor, 0xFF123456);
    ShowFor(box);
    for (DWORD c : DrawColors(Item(CDlgMenuRichEdit::kBackColor))) EXPECT_EQ(g_AppColor, c);
    for (DWORD c : DrawColors(Item(CDlgMenuRichEdit::kTextColor))) EXPECT_EQ(0xFF123456u, c);
}

TEST_F(ToolBarTest, WebSearchOpensTheEncodedSelection) {
    // Set up before the first click, so that the addresses land in a list the test can read.
    OpenedAddresses opened;
    FakeBox& box = Box();
    ShowFor(box);
    Click(CDlgMenuRichEdit::kSearch);  // nothing selected: nothing opened
    EXPECT_TRUE(OpenedAddresses::List().empty());
    // Holds characters with a meaning of their own in a query: the plus must become %2B, the blank
    // %20 and the percent sign %25.
    box.Type(L"a+b c%");
    box.SelectAll();
    Click(CDlgMenuRichEdit::kSearch);
    ASSERT_EQ(1u, OpenedAddresses::List().size());
    EXPECT_EQ(L"https://www.baidu.com/s?wd=a%2Bb%20c%25", OpenedAddresses::List()[0]);
    // Two paragraphs of Chinese: every byte of the UTF-8 text, the paragraph break too.
    FakeBox& second = Box({20, 200, 320, 300});
    g_RichEditToolBar.ShowFor(second.wnd);
    second.Type(L"第一&|第二#");
    second.SelectAll();
    // The selection is read back from the editor because the editor decides which characters stand
    // for the paragraph break.
    wchar_t selected[64] = {};
    TRichEditGetSelText(second.editor, selected, 64);
    Click(CDlgMenuRichEdit::kSearch);
    ASSERT_EQ(2u, OpenedAddresses::List().size());
    const std::wstring& address = OpenedAddresses::List()[1];
    // The expected start stops at "%0" on purpose, so it matches a break that begins with either a
    // carriage return or a line feed.
    EXPECT_EQ(0u, address.find(L"https://www.baidu.com/s?wd=%E7%AC%AC%E4%B8%80%26%0"));
    EXPECT_EQ(L"https://www.baidu.com/s?wd=" + EscapeSearchText(selected), address);
    EXPECT_NE(std::wstring::npos, address.find(L"%E7%AC%AC%E4%BA%8C%23"));
    // The first 27 characters are the fixed part of the address, up to and including "wd=". From
    // there on only ASCII without blanks or line breaks may appear.
    for (wchar_t ch : address.substr(27)) EXPECT_TRUE(ch < 0x80 && ch != L'\r' && ch != L'\n' && ch != L' ');
}

TEST_F(ToolBarTest, TheSearchSiteSettingOpensOnlyHttpAddresses) {
    OpenedAddresses opened;
    FakeBox& box = Box();
    ShowFor(box);
    box.Type(L"x");
    box.SelectAll();
    struct Case {
        const wchar_t* site;
        const wchar_t* opened;  // null: nothing
    } cases[] = {{L"http://search.example", L"http://search.example/s?wd=x"},
                 {L" https://s.example/ ", L"https://s.example/s?wd=x"},
                 {L"file:///C:/Windows/system32/calc.exe", nullptr},
                 {L"javascript:alert(1)", nullptr},
                 {L"https://", nullptr},
                 {L"C:\\evil.bat", nullptr},
                 {L"http://a.example\" -x", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        // The setting is changed while the bar stays open, so each click has to read it afresh.
        ASSERT_TRUE(SysConfSet(db, L"WebSearchSite", c.site, nullptr));
        OpenedAddresses::List().clear();
        Click(CDlgMenuRichEdit::kSearch);
        if (c.opened) {
            ASSERT_EQ(1u, OpenedAddresses::List().size());
            EXPECT_EQ(c.opened, OpenedAddresses::List()[0]);
        } else {
            EXPECT_TRUE(OpenedAddresses::List().empty());
        }
    }
}

TEST_F(ToolBarTest, ButtonsDoNothingOnceTheirBoxIsGone) {
    OpenedAddresses opened;
    FakeBox& box = Box();
    box.Type(L"要删除的文字");
    box.SelectAll();
    HWND bar = ShowFor(box);
    // A second box stays alive next to the one that is removed, to show that the bar does not turn
    // to another box when its own is gone.
    FakeBox& bystander = Box({20, 200, 320, 300});
    bystander.Type(L"旁边");
    // The window goes without its box saying so: the bar finds nothing behind the handle.
    ::DestroyWindow(box.wnd);
    // Every button is pressed, including those that open pickers. The colour message and the typed
    // values that follow reach the bar by other ways than a button click.
    for (int id : kAllButtons) Click(id);
    ::SendMessageW(bar, WM_PENWELL_COLORCHOSEN, 0xFFFF0000, 0);
    TypeInto(CDlgMenuRichEdit::kFontSize, L"30");
    TypeInto(CDlgMenuRichEdit::kLineHeight, L"3");
    g_RichEditToolBar.Refresh();
    toolbartest::Pump();
    // The counters belong to the FakeBox object, which outlives its window, so they can still be
    // read here.
    EXPECT_EQ(0, box.asks);
    EXPECT_EQ(0, box.pictures);
    EXPECT_TRUE(box.stored.empty());
    EXPECT_TRUE(OpenedAddresses::List().empty());
    // Nobody told the bar to hide; it does so by itself on finding that the box behind its handle
    // no longer exists.
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_EQ(nullptr, g_RichEditToolBar.TargetBox());
    EXPECT_EQ(L"旁边", bystander.Text());
    // 30 is the size typed above, so finding it here would mean that the change went to the wrong
    // editor.
    EXPECT_NE(30, TRichEditGetFontSize(bystander.editor));
}

TEST_F(ToolBarTest, ABoxThatDetachesHidesTheBarServingIt) {
    FakeBox& box = Box();
    FakeBox& other = Box({20, 200, 320, 300});
    HWND bar = ShowFor(box);
    DetachToolBarBox(other.wnd);  // not the served box
    EXPECT_TRUE(::IsWindowVisible(bar));
    // This goes through the box's own teardown, unlike the bare DestroyWindow in the test before,
    // so the bar must hide at once without any click.
    box.Destroy();
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_EQ(nullptr, g_RichEditToolBar.TargetBox());
}

TEST_F(ToolBarTest, DeleteAndPictureGoThroughTheBox) {
    FakeBox& box = Box();
    HWND bar = ShowFor(box);
    Click(CDlgMenuRichEdit::kInsertPicture);
    EXPECT_EQ(1, box.pictures);
    // The bar gets out of the way when a picture is inserted, and therefore has to be shown again
    // before the delete button is tried.
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_EQ(box.editor, ::GetFocus());
    // A box that deletes itself while it asks: nothing of it is touched afterwards.
    ShowFor(box);
    // The hook runs in the middle of the bar's handling of the click. When it returns, the box
    // window and its editor are gone, so the bar may not use handles it fetched before asking.
    box.onAsk = [&box] { box.Destroy(); };
    Click(CDlgMenuRichEdit::kDeleteBox);
    EXPECT_EQ(1, box.asks);
    EXPECT_FALSE(::IsWindow(box.wnd));
    EXPECT_FALSE(::IsWindowVisible(bar));
    // The bar has no target any more, so a second press must not ask again and the count stays at
    // 1.
    Click(CDlgMenuRichEdit::kDeleteBox);
    EXPECT_EQ(1, box.asks);
}

TEST_F(ToolBarTest, EditingButtonsActOnTheEditor) {
    FakeBox& box = Box();
    ShowFor(box);
    box.Type(L"日记");
    // One character is removed before the caret, which typing left at the end. Undo and redo then
    // move between the same two texts, "日记" and "日".
    Click(CDlgMenuRichEdit::kBackspace);
    EXPECT_EQ(L"日", box.Text());
    EXPECT_EQ(box.editor, ::GetFocus());
    Click(CDlgMenuRichEdit::kUndo);
    EXPECT_EQ(L"日记", box.Text());
    Click(CDlgMenuRichEdit::kRedo);
    EXPECT_EQ(L"日", box.Text());
    box.SelectAll();
    Click(CDlgMenuRichEdit::kBold);
    // Bold must really be set first, otherwise the check after clearing the format would prove
    // nothing; hence the test stops here if it is not.
    ASSERT_TRUE(TRichEditGetFontStyle(box.editor) & 1);
    Click(CDlgMenuRichEdit::kClearFormat);
    EXPECT_FALSE(TRichEditGetFontStyle(box.editor) & 1);
}

TEST_F(ToolBarTest, OwnershipCoversTheBarItsChildrenAndItsPickers) {
    FakeBox& box = Box();
    HWND bar = ShowFor(box);
    EXPECT_TRUE(g_RichEditToolBar.IsOwnWindow(bar));
    EXPECT_TRUE(g_RichEditToolBar.IsOwnWindow(Item(CDlgMenuRichEdit::kBold)));
    // The edit field is a child of the combo, so it is a grandchild of the bar. Comparing only the
    // direct parent would miss it.
    EXPECT_TRUE(g_RichEditToolBar.IsOwnWindow(::GetWindow(Item(CDlgMenuRichEdit::kFontSize), GW_CHILD)));
    EXPECT_FALSE(g_RichEditToolBar.IsOwnWindow(box.editor));
    // The page and the edited box are outside, although the bar works on them; ownership does not
    // follow the target.
    EXPECT_FALSE(g_RichEditToolBar.IsOwnWindow(page.get()));
    EXPECT_FALSE(g_RichEditToolBar.IsBusy());
    Click(CDlgMenuRichEdit::kLineIcon);
    HWND icons = g_RichEditToolBar.IconPicker().Handle();
    ASSERT_TRUE(icons);
    EXPECT_TRUE(::IsWindowVisible(icons));
    // The picker is a pop-up owned by the bar and not one of its children, so a plain child test
    // would not find it. The grid inside the picker must be recognised as well.
    EXPECT_EQ(bar, ::GetWindow(icons, GW_OWNER));
    EXPECT_TRUE(g_RichEditToolBar.IsOwnWindow(icons));
    EXPECT_TRUE(g_RichEditToolBar.IsOwnWindow(g_RichEditToolBar.IconPicker().Grid().Handle()));
}
