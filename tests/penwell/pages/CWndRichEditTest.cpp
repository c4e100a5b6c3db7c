// The text box on a real page window with the real formatting tool bar: the end of its editing by Esc
// and by the focus, its frame resizing, its default font, the delete question, pictures in its text, and
// a picture of the page with the tool bar over formatted Chinese text.
#include "PageWindowFixture.h"

#include <cstdlib>
#include <functional>

#include "CDlgColorSel.h"
#include "CDlgMenuRichEdit.h"
#include "CursorLock.h"
#include "OpenFileAsk.h"
#include "PagesUserDb.h"
#include "Pixels.h"
#include "SurfacePng.h"
#include "ThemeColors.h"
#include "UserInput.h"
#include "WindowShot.h"

using namespace pagetest;

namespace {

// What the delete question was asked with.
struct Question {
    std::wstring text, caption;
    HWND owner = nullptr;
    unsigned flags = 0;
    // The default refuses the deletion, so a test that forgets to set an answer leaves its box
    // alone.
    int answer = kMsgBoxResultNo;
    int asked = 0;
    std::function<void()> during;  // runs while the question is open
};
// The recorder is a plain function without a fixture pointer, so it shares its state with the
// tests through this static. The static outlives a test, which is why SetUp assigns a fresh
// Question.
Question& Asked() {
    static Question q;
    return q;
}
// Everything is recorded and the count raised before the callback runs, so the callback already
// sees this question. The answer is read only afterwards.
int RecordQuestion(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags, bool) {
    Question& q = Asked();
    q.text = text, q.caption = caption, q.owner = owner, q.flags = flags, ++q.asked;
    if (q.during) q.during();
    return q.answer;
}

// What the picture dialog was asked with, and the file it "chooses".
struct PictureAsk {
    // An empty chosen path stands for a cancelled dialog.
    std::wstring chosen, filter;
    HWND owner = nullptr;
    DWORD flags = 0;
    int calls = 0;
    std::function<void()> during;  // runs while the dialog is open
};
PictureAsk& Picture() {
    static PictureAsk p;
    return p;
}
// Works like RecordQuestion: the request is recorded first, then the callback runs as if the
// dialog were open, and the path is read last.
std::wstring RecordPictureAsk(HWND owner, DWORD flags, const std::wstring& filter) {
    PictureAsk& p = Picture();
    p.owner = owner, p.flags = flags, p.filter = filter, ++p.calls;
    if (p.during) p.during();
    return p.chosen;
}

class TextBoxTest : public PageWindowTest {
protected:
    // The base sets up first because the log table and its triggers go into the book it provides.
    // The recorders are cleared here, which also drops any callback left by an earlier test that
    // captured that test's fixture.
    void SetUp() override {
        PageWindowTest::SetUp();
        SetPagesUserDb(&user_);
        SetMsgBoxImpl(&RecordQuestion);
        Asked() = Question();
        Picture() = PictureAsk();
        // The asker that was installed before is kept so that TearDown can put it back.
        previousAsker_ = SetOpenFileAsker(&RecordPictureAsk);
        // Every write of a box's document is one row here.
        ASSERT_TRUE(ExecSqlList(book_, nullptr, false,
                                {{L"create table SaveLog (Idt text)", {}},
                                 {L"create trigger SaveLogInsert after insert on T_RichEditS when new.RtfData is not "
                                  L"null begin insert into SaveLog values (new.Idt); end",
                                  {}},
                                 {L"create trigger SaveLogUpdate after update of RtfData on T_RichEditS when "
                                  L"new.RtfData is not null begin insert into SaveLog values (new.Idt); end",
                                  {}}}));
    }
    // The tool bar is a global that outlives the test, so its window and its target go first,
    // before the base takes the page down. Otherwise the next test would start with a bar aimed at
    // a box of this one.
    void TearDown() override {
        if (g_RichEditToolBar.Handle()) g_RichEditToolBar.Destroy();
        g_RichEditToolBar.SetTargetBox(nullptr);
        PageWindowTest::TearDown();
        SetOpenFileAsker(previousAsker_);
        SetPagesUserDb(nullptr);
    }
    // Opens the page with a new box at (100, 100).
    CWndRichEdit* OpenWithBox() { return NewBox(Open(), 100, 100); }
    // The box just made is the last in the page's list. The page owns it and the returned pointer
    // is only borrowed: it dangles once the box is deleted or the page is reset, so tests that go
    // that far copy the handle and the Idt first.
    CWndRichEdit* NewBox(CDlgDiary& page, int x, int y) {
        page.NewTextBox(x, y);
        return page.TextBoxes().empty() ? nullptr : page.TextBoxes().back().get();
    }
    // Counts document writes for one box. The triggers skip rows whose RtfData is null, so
    // creating a box's row without a document counts as zero saves.
    int Saves(const std::wstring& idt) { return Count(L"select count(*) from SaveLog where Idt = ?", {idt}); }
    HWND Bar() const { return g_RichEditToolBar.Handle(); }
    bool BarShown() const { return Bar() && ::IsWindowVisible(Bar()); }
    // Sends the command straight to the bar, so its handler, including any question or dialog, is
    // over when this returns. The button itself is never pressed and takes no focus, so a later
    // change of focus is the handler's doing.
    void Click(int id) {
        ::SendMessageW(Bar(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(Bar(), id)));
    }
    // Call this before the box is made, because a new box goes straight into editing and the
    // setting decides whether the bar appears then.
    void ShowToolBarOnEnabling() {
        ASSERT_TRUE(SysConfSet(user_, db::key::kEnableShowRichEditTool, L"1", nullptr));
    }

    OpenFileAsker previousAsker_ = nullptr;
};

// Ending the edit disables the window, which takes the focus away, and that loss is a second
// reason to save. The log must still show one write, also after a late timer message, a second Esc
// and another change of focus.
TEST_F(TextBoxTest, EscInABoxWithTextSavesItOnceAndEndsItsEditing) {
    ShowToolBarOnEnabling();
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    const std::wstring idt = box->GetIdt();
    Type(wnd, L"hello");
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(wnd, g_RichEditToolBar.TargetBox());
    ASSERT_EQ(wnd, ::GetFocus());
    ::SendMessageW(wnd, WM_CHAR, 27, 1);  // losing the focus while it ends does not save it again
    EXPECT_FALSE(::IsWindowEnabled(wnd));
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(1, Saves(idt));
    EXPECT_EQ(L"hello", Value(L"select Text from T_RichEditS where Idt = ?", {idt}));
    // Nothing that arrives after the end saves it again.
    ::SendMessageW(wnd, WM_TIMER, 3432, 0);
    ::SendMessageW(wnd, WM_CHAR, 27, 1);
    ::SetFocus(Elsewhere());
    Pump();
    EXPECT_EQ(1, Saves(idt)) << "saved once";
}

// The counterpart of the test above: with no text there is nothing to keep, so the same key
// removes the window, the list entry and the row.
TEST_F(TextBoxTest, EscInAnEmptyBoxDeletesItAndItsRow) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    CDlgDiary& page = *diary_;
    HWND wnd = box->Handle();
    // Copied now because the box object is gone by the time the row is looked up at the end.
    const std::wstring idt = box->GetIdt();
    // The row exists from the moment the box is made, before anything is typed, so the zero at the
    // end proves a deletion.
    ASSERT_EQ(1, Count(L"select count(*) from T_RichEditS where Idt = ?", {idt}));
    ::SendMessageW(wnd, WM_CHAR, 27, 1);
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_TRUE(page.TextBoxes().empty());
    Pump();  // the object is freed once its own messages are over
    EXPECT_EQ(0, Count(L"select count(*) from T_RichEditS where Idt = ?", {idt}));
    // The empty document was not written on the way out either.
    EXPECT_EQ(0, Saves(idt));
}

TEST_F(TextBoxTest, FocusOnTheToolBarKeepsTheBoxEditingAndFocusOnThePageSavesItAtOnce) {
    ShowToolBarOnEnabling();
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    const std::wstring idt = box->GetIdt();
    Type(wnd, L"tool");
    ASSERT_TRUE(BarShown());
    ::SetFocus(::GetDlgItem(Bar(), CDlgMenuRichEdit::kBold));
    ASSERT_EQ(::GetDlgItem(Bar(), CDlgMenuRichEdit::kBold), ::GetFocus());
    EXPECT_TRUE(::IsWindowEnabled(wnd)) << "the tool bar's family keeps the box editing";
    ::SendMessageW(wnd, WM_TIMER, 3432, 0);
    EXPECT_TRUE(::IsWindowEnabled(wnd)) << "the timer finds the focus still on the tool bar";
    // Neither the loss of focus nor the tick wrote anything while the focus stayed within the tool
    // bar.
    EXPECT_EQ(0, Saves(idt));
    // A button gives the focus back to the box; from there the page takes it.
    Click(CDlgMenuRichEdit::kBold);
    EXPECT_EQ(wnd, ::GetFocus());
    ::SetFocus(Page());
    EXPECT_FALSE(::IsWindowEnabled(wnd)) << "ended at once, without waiting for the timer";
    EXPECT_EQ(1, Saves(idt));
    EXPECT_FALSE(BarShown());
}

// When the focus goes from the bar to a third window, the box gets no message about it, since it
// had already lost the focus. Only its timer can notice, so the edit goes on until the tick. The
// tick is sent by hand, which spares the test a real wait.
TEST_F(TextBoxTest, FocusLeavingTheToolBarEndsTheEditAtTheTimersTick) {
    ShowToolBarOnEnabling();
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    Type(wnd, L"tick");
    ::SetFocus(::GetDlgItem(Bar(), CDlgMenuRichEdit::kItalic));
    ::SetFocus(Elsewhere());
    EXPECT_TRUE(::IsWindowEnabled(wnd));
    ::SendMessageW(wnd, WM_TIMER, 3432, 0);
    EXPECT_FALSE(::IsWindowEnabled(wnd));
    EXPECT_EQ(1, Saves(box->GetIdt()));
}

TEST_F(TextBoxTest, ARightClickTogglesTheToolBarWithoutEndingTheEdit) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    CDlgDiary& page = *diary_;
    HWND wnd = box->Handle();
    EXPECT_FALSE(BarShown()) << "not shown on enabling without the setting";
    ::SendMessageW(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(-1, -1));
    ASSERT_TRUE(BarShown());
    RECT b, t;
    ::GetWindowRect(wnd, &b);
    ::GetWindowRect(Bar(), &t);
    EXPECT_EQ(b.left, t.left);
    // The bar sits 3 pixels below the box: a box ending at screen row 200 has its bar starting at
    // 203.
    EXPECT_EQ(b.bottom + 3, t.top);
    EXPECT_TRUE(::GetWindowLongPtrW(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    ::SendMessageW(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(-1, -1));
    EXPECT_FALSE(BarShown());
    ::SendMessageW(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(-1, -1));
    EXPECT_TRUE(BarShown());
    // The third right click left the bar shown, so the move below has a visible bar to carry
    // along.
    EXPECT_TRUE(::IsWindowEnabled(wnd));
    // Moved with the box.
    ::MoveWindow(wnd, 150, 160, b.right - b.left, b.bottom - b.top, FALSE);
    ::GetWindowRect(wnd, &b);
    ::GetWindowRect(Bar(), &t);
    EXPECT_EQ(b.left, t.left);
    EXPECT_EQ(b.bottom + 3, t.top);
    Type(wnd, L"x");
    page.NextPage(false);
    EXPECT_FALSE(BarShown()) << "ending the edit before the page changes hides the tool bar";
}

TEST_F(TextBoxTest, ResizingABoxByItsFrameSwitchesAutomaticSizingOffButMovingDoesNot) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    const std::wstring idt = box->GetIdt();
    // MoveWindow on a child window takes coordinates of its parent's client area, so the start
    // rectangle is fetched in those and not in screen coordinates.
    RECT r = {};
    TToParentRect(&r, wnd);
    ::SendMessageW(wnd, WM_ENTERSIZEMOVE, 0, 0);
    ::MoveWindow(wnd, r.left + 30, r.top + 10, r.right - r.left, r.bottom - r.top, FALSE);
    ::SendMessageW(wnd, WM_EXITSIZEMOVE, 0, 0);
    // The box moved by 30 and 10 with its width and height unchanged, so the stored flag and the
    // control's own flag both stay on.
    EXPECT_EQ(L"1", Value(L"select AutoExternWH from T_RichEditS where Idt = ?", {idt}));
    EXPECT_TRUE(TRichEditIsAutoExternWH(wnd));
    ::SendMessageW(wnd, WM_ENTERSIZEMOVE, 0, 0);
    ::MoveWindow(wnd, r.left, r.top, 200, 120, FALSE);
    ::SendMessageW(wnd, WM_EXITSIZEMOVE, 0, 0);
    // Between the same two messages the size is now set to 200 by 120, and that difference alone
    // switches the flag off in the row and in the control.
    EXPECT_EQ(L"0", Value(L"select AutoExternWH from T_RichEditS where Idt = ?", {idt}));
    EXPECT_FALSE(TRichEditIsAutoExternWH(wnd));
}

TEST_F(TextBoxTest, TheToolBarsTogglesAreStoredInTheBoxsRow) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    const std::wstring idt = box->GetIdt();
    box->ShowToolBar();
    // Read before the click so that the expected value is the opposite of the start value,
    // whichever that is.
    const bool wrap = TRichEditIsAutoChangeLine(box->Handle()) != 0;
    Click(CDlgMenuRichEdit::kWrap);
    EXPECT_EQ(wrap ? L"0" : L"1", Value(L"select AutoChangeLine from T_RichEditS where Idt = ?", {idt}));
    Click(CDlgMenuRichEdit::kUrl);
    // Here the row is compared with the control after the click, so the two must agree on whatever
    // state the toggle reached.
    EXPECT_EQ(TRichEditIsEnableUrl(box->Handle()) ? L"1" : L"0",
              Value(L"select IsEnableUrl from T_RichEditS where Idt = ?", {idt}));
    Click(CDlgMenuRichEdit::kAutoSize);
    // A new box starts with automatic sizing on, so a single click stores 0.
    EXPECT_EQ(L"0", Value(L"select AutoExternWH from T_RichEditS where Idt = ?", {idt}));
    EXPECT_EQ(box->Handle(), ::GetFocus()) << "the box gets the focus back";
}

TEST_F(TextBoxTest, TheTopEdgeAndItsCornersDragTheBoxAndTheBottomSizesIt) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    RECT r;
    ::GetWindowRect(wnd, &r);
    // WM_NCHITTEST takes screen coordinates, which is what GetWindowRect delivers, so the edges
    // can be passed without conversion.
    auto hit = [&](int x, int y) { return ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
    const int midX = (r.left + r.right) / 2;
    EXPECT_EQ(HTCAPTION, hit(midX, r.top));
    EXPECT_EQ(HTCAPTION, hit(r.left, r.top));
    // The right and bottom of a RECT lie just outside the window, so the last pixel inside is one
    // less.
    EXPECT_EQ(HTCAPTION, hit(r.right - 1, r.top));
    EXPECT_EQ(HTBOTTOM, hit(midX, r.bottom - 1));
    EXPECT_EQ(HTBOTTOMRIGHT, hit(r.right - 1, r.bottom - 1));
}

// The style is changed directly in the control, behind the bar's back, so the bold button keeps
// its old state until something makes the bar read the text again. That makes each refresh visible
// in the button's check mark.
TEST_F(TextBoxTest, ACaretKeyOrAMouseReleaseRefreshesTheShownToolBar) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    box->ShowToolBar();
    HWND bold = ::GetDlgItem(Bar(), CDlgMenuRichEdit::kBold);
    ASSERT_EQ(BST_UNCHECKED, ::SendMessageW(bold, BM_GETCHECK, 0, 0));
    TRichEditSetFontStyle(wnd, 1);
    ::SendMessageW(wnd, WM_KEYUP, 'A', 1);
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageW(bold, BM_GETCHECK, 0, 0)) << "a letter key does not refresh";
    ::SendMessageW(wnd, WM_KEYUP, VK_LEFT, 1);
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(bold, BM_GETCHECK, 0, 0));
    // The same call with 1 toggles: the first one turned bold on, this one turns it off, so the
    // button is expected to go back to unchecked.
    TRichEditSetFontStyle(wnd, 1);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageW(bold, BM_GETCHECK, 0, 0));
}

struct FontSizeCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const wchar_t* stored;
    // True when the box must come out with size 18, false when it must keep the editor's own size.
    bool applied;
};
class DefaultFontSize : public TextBoxTest, public testing::WithParamInterface<FontSizeCase> {};

// The size without the setting is measured first instead of being written down here, so the
// refused cases do not depend on what the editor's default happens to be.
TEST_P(DefaultFontSize, OnlyAPositiveNumberIsApplied) {
    // The editor's own default size, from a box made without the setting.
    int ownDefault = 0;
    {
        CDlgDiary& page = Open();
        CWndRichEdit* plain = NewBox(page, 100, 100);
        ASSERT_TRUE(plain);
        ownDefault = TRichEditGetFontSize(plain->Handle());
        // The plain page goes away before the settings are written, so the second box is made on a
        // fresh page that has them.
        diary_.reset();
        Pump();
    }
    ASSERT_GT(ownDefault, 0);
    // If the default were 18 as well, an applied setting could not be told from an ignored one.
    ASSERT_NE(18, ownDefault);
    ASSERT_TRUE(SysConfSet(user_, db::key::kDefRichEditFontSize, GetParam().stored, nullptr));
    // A font name of blanks only is stored alongside, and it must not keep a valid size from being
    // applied.
    ASSERT_TRUE(SysConfSet(user_, db::key::kDefRichEditFont, L"  ", nullptr));
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(GetParam().applied ? 18 : ownDefault, TRichEditGetFontSize(box->Handle()));
}

INSTANTIATE_TEST_SUITE_P(Settings, DefaultFontSize,
                         testing::Values(FontSizeCase{"Spaced18", L" 18 ", true}, FontSizeCase{"Zero", L"0", false},
                                         FontSizeCase{"Negative", L"-18", false}, FontSizeCase{"Text", L"big", false},
                                         FontSizeCase{"Empty", L"", false}),
                         [](const testing::TestParamInfo<FontSizeCase>& info) { return std::string(info.param.name); });

// The question could look like a loss of focus that ends the edit. The test shows that the box
// survives a No in the editing state and that a real loss of focus afterwards still works.
TEST_F(TextBoxTest, AnsweringNoToTheDeleteQuestionKeepsTheBoxEditing) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    CDlgDiary& page = *diary_;
    HWND wnd = box->Handle();
    const std::wstring idt = box->GetIdt();
    Type(wnd, L"keep");
    box->ShowToolBar();
    Asked().answer = kMsgBoxResultNo;
    Click(CDlgMenuRichEdit::kDeleteBox);
    EXPECT_EQ(1, Asked().asked);
    EXPECT_EQ(L"确定要删除吗？", Asked().text);
    EXPECT_EQ(L"Penwell", Asked().caption);
    EXPECT_EQ(Page(), Asked().owner);
    EXPECT_EQ(0x24u, Asked().flags);
    EXPECT_FALSE(BarShown()) << "hidden before the question";
    ASSERT_EQ(1u, page.TextBoxes().size());
    EXPECT_TRUE(::IsWindowEnabled(wnd));
    EXPECT_EQ(wnd, ::GetFocus()) << "the box gets the focus back";
    // The question is over: a loss of focus ends the edit as usual.
    ::SetFocus(Page());
    EXPECT_FALSE(::IsWindowEnabled(wnd));
    // This one write comes from the focus change just above; asking the question added none.
    EXPECT_EQ(1, Saves(idt));
}

// The box has text, so its loss of focus would normally save it. During a deletion that must not
// happen, or the row just removed could be written again.
TEST_F(TextBoxTest, AnsweringYesDeletesTheBoxWithItsRowAndTheToolBarThenDoesNothing) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    CDlgDiary& page = *diary_;
    HWND wnd = box->Handle();
    const std::wstring idt = box->GetIdt();
    Type(wnd, L"gone");
    box->ShowToolBar();
    Asked().answer = kMsgBoxResultYes;
    Click(CDlgMenuRichEdit::kDeleteBox);
    EXPECT_EQ(1, Asked().asked);
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_TRUE(page.TextBoxes().empty());
    EXPECT_EQ(0, Count(L"select count(*) from T_RichEditS where Idt = ?", {idt}));
    EXPECT_EQ(0, Saves(idt)) << "its loss of focus while it went did not save it";
    EXPECT_EQ(nullptr, g_RichEditToolBar.TargetBox());
    Pump();
    // The bar's window still exists and still receives commands. With its target cleared, both
    // clicks must pass without reaching for the deleted box.
    Click(CDlgMenuRichEdit::kBold);
    Click(CDlgMenuRichEdit::kDeleteBox);
    EXPECT_EQ(1, Asked().asked) << "no box, no question";
}

TEST_F(TextBoxTest, APictureChosenFromTheToolBarIsInsertedIntoTheText) {
    CWndRichEdit* box = OpenWithBox();
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    box->ShowToolBar();
    Picture().chosen = dir_.File(L"dot.png");
    ASSERT_TRUE(WritePng(Picture().chosen, 6, 6, 0xFF20A020));
    Click(CDlgMenuRichEdit::kInsertPicture);
    EXPECT_EQ(1, Picture().calls);
    EXPECT_EQ(wnd, Picture().owner);
    EXPECT_EQ(0x1800u, Picture().flags);
    EXPECT_EQ(L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|", Picture().filter);
    EXPECT_FALSE(TRichEditIsEmpty(wnd)) << "the picture is in the text";
    EXPECT_TRUE(::IsWindowEnabled(wnd));
    EXPECT_EQ(wnd, ::GetFocus());
    // Cancelled: nothing is inserted and the box still edits.
    const int length = TRichEditGetLength(wnd);
    Picture().chosen.clear();
    Click(CDlgMenuRichEdit::kInsertPicture);
    EXPECT_EQ(length, TRichEditGetLength(wnd));
    EXPECT_EQ(wnd, ::GetFocus());
}

// The callback destroys the page's items in the middle of the click's handler, so a Yes or a valid
// path comes back to a box that no longer exists. The handler must notice this before it deletes
// or inserts. The first round does it during the question, the second during the picture dialog.
TEST_F(TextBoxTest, ItemsDestroyedWhileTheQuestionOrTheDialogIsOpenLeaveNothingToTouch) {
    for (const bool question : {true, false}) {
        CWndRichEdit* box = OpenWithBox();
        ASSERT_TRUE(box);
        Type(box->Handle(), L"busy");
        box->ShowToolBar();
        auto destroy = [this] { diary_->DestroyItems(); };
        // This also drops the first round's callback, so in the second round only the dialog
        // destroys the items.
        Asked() = Question();
        Asked().answer = kMsgBoxResultYes;
        Picture().chosen = dir_.File(L"dot.png");
        ASSERT_TRUE(WritePng(Picture().chosen, 6, 6, 0xFF20A020));
        if (question) Asked().during = destroy;
        else Picture().during = destroy;
        Click(question ? CDlgMenuRichEdit::kDeleteBox : CDlgMenuRichEdit::kInsertPicture);
        Picture().during = nullptr;
        EXPECT_EQ(question ? 1 : 0, Asked().asked);
        EXPECT_EQ(question ? 0 : 1, Picture().calls);
        // The count starts again at zero for each round, because the expectation above is per
        // round.
        Picture().calls = 0;
        EXPECT_TRUE(diary_->TextBoxes().empty());
        EXPECT_EQ(nullptr, g_RichEditToolBar.TargetBox());
        Pump();
        diary_.reset();
    }
}

TEST_F(TextBoxTest, ThePageWithTheToolBarOverABoxOfFormattedChineseText) {
    ShowToolBarOnEnabling();
    CDlgDiary& page = Open();
    CWndRichEdit* box = NewBox(page, 80, 80);
    ASSERT_TRUE(box);
    HWND wnd = box->Handle();
    // Without line wrapping the box can widen with its text, which the width check below relies
    // on.
    TRichEditSetAutoChangeLine(wnd, FALSE);
    WriteFormattedChinese(wnd);
    ASSERT_TRUE(BarShown());
    box->ShowToolBar();  // placed again under the grown box
    Pump();
    POINT origin;
    VantleDc shot = ShotOfPage(Page(), Bar(), &origin);
    KeepShot(shot.get(), L"textbox_toolbar.png");
    // Both window rectangles are moved to the shot's own origin, so they can be used directly as
    // positions in the picture.
    const RECT b = RectFrom(wnd, origin), t = RectFrom(Bar(), origin);
    EXPECT_EQ(b.left, t.left);
    EXPECT_GT(b.right - b.left, 64) << "the box grew with its text";
    ExpectToolBarUnderFormattedText(shot.get(), b, t);
}

}  // namespace

namespace {

// Lets the page's windows handle what real input and timers bring for a while.
void PumpFor(DWORD ms) {
    // Pumps at least once, even for 0 ms. Between rounds it sleeps up to 10 ms but wakes early
    // when a message arrives, so input is handled promptly without a busy loop. The last Pump
    // takes whatever came in during the final wait.
    const ULONGLONG end = ::GetTickCount64() + ms;
    do {
        Pump();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount64() < end);
    Pump();
}

// The condition is tested before the clock, so one that already holds returns without pumping. It
// is tested once more at the end, so a change during the last 20 ms step still counts. Many
// callers ignore the result and check the state themselves, which gives a more telling failure
// message.
template <class Check>
bool PumpUntil(Check check, DWORD ms = 3000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (!check() && ::GetTickCount64() < end) PumpFor(20);
    return check();
}

// The text box on the screen, driven by the real mouse and keys (these tests run alone and hold the cursor lock).
class TextBoxInputTest : public TextBoxTest {
protected:
    // The lock is a member, so it is taken before SetUp and released only after TearDown. If it is
    // not held, the fixture stops here and no test moves the mouse.
    void SetUp() override {
        ASSERT_TRUE(lock_.held());
        TextBoxTest::SetUp();
    }
    // A box being written on the shown page, with "ab" typed into it by the keys and the tool bar under it.
    CWndRichEdit* WritingBox() {
        ShowToolBarOnEnabling();
        CWndRichEdit* box = OpenWithBox();
        if (!box) return nullptr;
        ::SetForegroundWindow(Page());
        ::SetFocus(box->Handle());
        // Real keys go to whichever window has the focus in the foreground, so the switch is given
        // time to settle before typing.
        PumpFor(300);
        userinput::TypeText(L"ab");
        PumpUntil([&] { return TextOf(box->Handle()) == L"ab"; });
        return box;
    }
    // The colour picker opened by a click on the tool bar's button.
    HWND OpenPicker(int button) {
        // A real mouse click on the button, unlike Click, so focus and activation change as they
        // would for a user.
        userinput::ClickWindow(::GetDlgItem(Bar(), button));
        PumpUntil([] {
            HWND p = g_RichEditToolBar.ColorPicker();
            return p && ::IsWindowVisible(p);
        });
        PumpFor(200);
        // May be null or a hidden window if the wait ran out; the caller checks for both.
        return g_RichEditToolBar.ColorPicker();
    }
    // The box's document as RTF.
    std::string Rtf(HWND box) {
        // The document goes through a temporary file that is deleted either way. A failed save
        // gives an empty string.
        const std::wstring path = dir_.File(L"box.rtf");
        std::string bytes;
        if (TRichEditSaveRft(box, path.c_str())) ReadWholeFile(path, bytes);
        ::DeleteFileW(path.c_str());
        return bytes;
    }

    CursorLock lock_;
};

// A colour cell clicked in the picker of either colour button: the picker closes, the box goes on being
// written, and what the keys type next reaches it in that colour; Esc in the picker closes it the same way.
TEST_F(TextBoxInputTest, TypingAfterAColourIsChosenOrThePickerIsLeftWithEscReachesTheBox) {
    struct Case {
        const char* name;
        int button;
        bool cell, escape;  // a colour cell clicked, Esc pressed (after the cell: before the program saw the click)
        // Reads the colour at the caret, with the alpha in the top byte: 0xFFFF0000 is opaque red
        // and 0xFF000000 opaque black.
        DWORD (*read)(HWND);
        DWORD expected;
    };
    const Case cases[] = {
        {"text colour", CDlgMenuRichEdit::kTextColor, true, false, &TRichEditGetCurTextColor, 0xFFFF0000},
        {"highlight", CDlgMenuRichEdit::kBackColor, true, false, &TRichEditGetCurTextBkColor, 0xFFFF0000},
        {"Esc", CDlgMenuRichEdit::kTextColor, false, true, &TRichEditGetCurTextColor, 0xFF000000},
        {"Esc at the picker that a colour closes", CDlgMenuRichEdit::kTextColor, true, true,
         &TRichEditGetCurTextColor, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWndRichEdit* box = WritingBox();
        ASSERT_TRUE(box);
        HWND wnd = box->Handle();
        ASSERT_EQ(L"ab", TextOf(wnd)) << "the keys reach the new box";
        ASSERT_TRUE(BarShown());
        HWND picker = OpenPicker(c.button);
        ASSERT_TRUE(picker && ::IsWindowVisible(picker)) << "no picker";
        if (c.cell) {
            // Gives null if the handle belongs to another kind of window, which the next line
            // turns into a failure.
            auto* sel = dynamic_cast<CDlgColorSel*>(classlib::Window::FromHandle(picker));
            ASSERT_TRUE(sel);
            // The rectangle is in the picker's client coordinates; its centre is converted to a
            // screen point for the mouse. The cases that click this cell expect red.
            const RECT red = sel->StandardCells()[1].rect;
            userinput::ClickAt(userinput::ClientPointOnScreen(picker, (red.left + red.right) / 2,
                                                              (red.top + red.bottom) / 2));
        }
        if (c.escape) userinput::PressKey(VK_ESCAPE);  // queued behind the click: the picker still shows
        // The picker may close by being destroyed or by being hidden, and either counts.
        PumpUntil([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); });
        PumpFor(700);  // the focus check's tick passes
        EXPECT_FALSE(::IsWindow(picker) && ::IsWindowVisible(picker)) << "the picker stays";
        EXPECT_TRUE(::IsWindowEnabled(wnd)) << "the edit ended";
        EXPECT_TRUE(BarShown());
        // The focus must be back in the box without any help from the test, since the keys typed
        // next go wherever it is.
        EXPECT_EQ(wnd, ::GetFocus());
        EXPECT_EQ(c.expected, c.read(wnd));
        userinput::TypeText(L"cd");
        PumpUntil([&] { return TextOf(wnd) == L"abcd"; });
        EXPECT_EQ(L"abcd", TextOf(wnd)) << "what is typed after the picker is lost";
        if (c.cell) {
            // An RTF colour table lists each colour by its parts, so red appears as this text. It
            // shows that the colour reached the document as well as the caret's state.
            EXPECT_NE(std::string::npos, Rtf(wnd).find("\\red255\\green0\\blue0")) << Rtf(wnd);
        }
        // Read a second time with the caret behind "cd", so the colour must have lasted through
        // the typing.
        EXPECT_EQ(c.expected, c.read(wnd)) << "the typed text has the colour";
        // Each case gets a page of its own, so no colour or text carries over to the next.
        diary_.reset();
        Pump();
    }
}

}  // namespace
