// Page items on a real page window: the click rule, text boxes from a click to the book and back,
// the end of editing around page changes and the session's end, pictures, clearing.
#include "PageWindowFixture.h"

using namespace pagetest;

namespace {

// Drives a real page window with mouse, key and command messages and checks that three places
// agree: the page's lists of items, the item windows and the rows in the book. Boxes come mainly
// from a double click and typing, pictures from the file the dialog is made to return; editing
// ends by Esc, loss of focus, a page turn, the session's end or destruction. Where an item reports
// through a posted message, the queue must be pumped before the result is checked. Positions are
// compared in page coordinates, as the tables store them, and failed writes are forced with
// triggers.
RECT RectOnPage(HWND wnd) {
    RECT r = {};
    TToParentRect(&r, wnd);
    return r;
}

class PageItemsTest : public PageWindowTest {
protected:
    void DoubleClick(int x, int y) { ::SendMessageW(Page(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)); }
    // A box typed into at a point, still being edited.
    HWND TypedBox(int x, int y, const std::wstring& text) {
        DoubleClick(x, y);
        // When no box was created the caller gets null and can assert on it, where back() on an
        // empty list would be undefined.
        if (diary_->TextBoxes().empty()) return nullptr;
        // A new box is appended to the list, so the last entry is the one just made.
        HWND box = diary_->TextBoxes().back()->Handle();
        Type(box, text);
        return box;
    }
    // Counts the boxes of the whole book, not only those of the current page.
    int BoxRows() { return Count(L"select count(*) from T_RichEditS"); }
};

TEST_F(PageItemsTest, ADoubleClickCreatesAFocusedBoxWithOneRowAndAnEmptyBoxLeavesNone) {
    CDlgDiary& page = Open();
    DoubleClick(100, 80);
    ASSERT_EQ(1u, page.TextBoxes().size());
    HWND box = page.TextBoxes()[0]->Handle();
    EXPECT_EQ(box, ::GetFocus());
    EXPECT_TRUE(::IsWindowEnabled(box));
    const RECT r = RectOnPage(box);
    // The box starts 11 pixels left of and 15 above the click: 100 - 11 = 89 and 80 - 15 = 65.
    EXPECT_EQ(89, r.left);
    EXPECT_EQ(65, r.top);
    // Asked for at 64 x 32; the editor's smallest tracking size may make it larger.
    EXPECT_GE(r.right - r.left, 64);
    EXPECT_GE(r.bottom - r.top, 32);
    // The row exists from the moment the box is created, before any text is typed, so an abandoned
    // box has to take its row away again.
    EXPECT_EQ(1, BoxRows());
    EXPECT_EQ(L"1", Value(L"select AutoExternWH from T_RichEditS where Idt = ?", {page.TextBoxes()[0]->GetIdt()}));

    ::SetFocus(Elsewhere());
    // The box is removed only once the queued messages have run, not while the focus is changing.
    Pump();
    EXPECT_TRUE(page.TextBoxes().empty());
    EXPECT_FALSE(::IsWindow(box));
    EXPECT_EQ(0, BoxRows());
}

TEST_F(PageItemsTest, AClickNearTheEdgePlacesTheBoxOnThePage) {
    CDlgDiary& page = Open();
    // The usual offset would put the box at (5 - 11, 7 - 15) = (-6, -8); both are raised to 0.
    DoubleClick(5, 7);
    ASSERT_EQ(1u, page.TextBoxes().size());
    const RECT r = RectOnPage(page.TextBoxes()[0]->Handle());
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
}

TEST_F(PageItemsTest, SingleClickModeTakesAStillClickAndNotADrag) {
    ASSERT_TRUE(SysConfSet(user_, db::key::kClickCreateRichEdit, L"1", nullptr));
    CDlgDiary& page = Open();
    DoubleClick(100, 100);
    EXPECT_TRUE(page.TextBoxes().empty()) << "a double click does nothing in single-click mode";
    ::SendMessageW(Page(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    ::SendMessageW(Page(), WM_LBUTTONUP, 0, MAKELPARAM(102, 100));
    EXPECT_TRUE(page.TextBoxes().empty()) << "two pixels apart is no click";
    ::SendMessageW(Page(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    ::SendMessageW(Page(), WM_LBUTTONUP, 0, MAKELPARAM(101, 101));
    // One pixel of movement on both axes still counts as a click, while two pixels on a single
    // axis, as above, do not.
    EXPECT_EQ(1u, page.TextBoxes().size());
}

TEST_F(PageItemsTest, TypedTextIsStoredWithItsGeometryAndPageAndReloads) {
    CDlgDiary& page = Open();
    HWND box = TypedBox(120, 90, L"abc");
    ASSERT_TRUE(box);
    const std::wstring idt = page.TextBoxes()[0]->GetIdt();
    // Switched on here so that the 1 in the row and the flag after reloading can be traced to this
    // box.
    TRichEditSetAutoChangeLine(box, TRUE);
    ::SendMessageW(box, WM_CHAR, 27, 1);  // Esc ends editing
    EXPECT_FALSE(::IsWindowEnabled(box));
    // Measured after editing has ended, since the box may have grown while the text was typed; the
    // row is compared with the real size and not with the size first asked for.
    const RECT r = RectOnPage(box);
    SqlRows rows = Rows(L"select x, y, width, height, Text, IdtPage, Alpha, AutoChangeLine, AutoExternWH, IsEnableUrl "
                        L"from T_RichEditS where Idt = ?",
                        {idt});
    ASSERT_EQ(1u, rows.size());
    // The last two flags are compared with what the editor itself reports, so the test does not
    // fix their defaults.
    EXPECT_EQ((SqlRow{std::to_wstring(r.left), std::to_wstring(r.top), std::to_wstring(r.right - r.left),
                      std::to_wstring(r.bottom - r.top), L"abc", page.CurrentPage(), L"100", L"1",
                      TRichEditIsAutoExternWH(box) ? L"1" : L"0", TRichEditIsEnableUrl(box) ? L"1" : L"0"}),
              rows[0]);
    const std::string rtf = Blob(db::col::kRtfData, db::kRichEditS, idt);
    EXPECT_EQ(0u, rtf.find("{\\rtf"));
    EXPECT_NE(std::string::npos, rtf.find("abc"));
    EXPECT_FALSE(Value(L"select UpdateDateTime from T_RichEditS where Idt = ?", {idt}).empty());

    // Opening the page again rebuilds its items from the book. Handles and pointers taken before
    // belong to the old items, so they are fetched again afterwards.
    page.OpenPage(false);
    ASSERT_EQ(1u, page.TextBoxes().size());
    HWND loaded = page.TextBoxes()[0]->Handle();
    EXPECT_EQ(idt, page.TextBoxes()[0]->GetIdt());
    EXPECT_EQ(L"abc", TextOf(loaded));
    EXPECT_TRUE(::IsWindowVisible(loaded));
    // A box that is not being edited is visible but disabled. Windows passes mouse input over a
    // disabled child to its parent, so the page gets the click and decides whether to activate the
    // box.
    EXPECT_FALSE(::IsWindowEnabled(loaded));
    EXPECT_TRUE(TRichEditIsAutoChangeLine(loaded)) << "the wrap flag is kept";
    const RECT lr = RectOnPage(loaded);
    EXPECT_EQ(r.left, lr.left);
    EXPECT_EQ(r.top, lr.top);
    // If loading counted as an edit, this undo would empty the box, and an emptied box is deleted
    // when its editing ends.
    TRichEditUndo(loaded);
    EXPECT_EQ(L"abc", TextOf(loaded)) << "the loaded text cannot be undone";
    EXPECT_TRUE(FilesIn(temp_).empty()) << "the RTF files are gone";
}

TEST_F(PageItemsTest, AClickOnAStoredBoxEditsItAgainAndAnEmptiedBoxIsDeleted) {
    CDlgDiary& page = Open();
    HWND box = TypedBox(120, 90, L"xy");
    ::SendMessageW(box, WM_CHAR, 27, 1);
    page.OpenPage(false);
    ASSERT_EQ(1u, page.TextBoxes().size());
    box = page.TextBoxes()[0]->Handle();
    const RECT r = RectOnPage(box);
    // The point lies 10 pixels inside the box; 1 means that an item there took the click.
    EXPECT_EQ(1, page.ActivateItemAt(r.left + 10, r.top + 10));
    EXPECT_TRUE(::IsWindowEnabled(box));
    EXPECT_EQ(box, ::GetFocus());
    ::SendMessageW(box, WM_KEYDOWN, VK_END, 1);
    // The End key has put the caret behind "xy", so two backspaces remove both letters. From the
    // start of the text they would remove nothing.
    TRichEditDoBackspace(box);
    TRichEditDoBackspace(box);
    ::SetFocus(Elsewhere());
    Pump();
    EXPECT_TRUE(page.TextBoxes().empty());
    EXPECT_EQ(0, BoxRows());
}

// A box being written when the page is turned, then the session ends, then the window is closed.
struct TurnCase {
    const wchar_t* text;
    // Rows expected in the whole book at the end: 1 when the box had text, 0 when it was empty and
    // had to be dropped.
    int rowsAfter;
};
class TurnWhileEditing : public PageItemsTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(TurnWhileEditing, TheBoxKeepsItsOwnPage) {
    const TurnCase& c = GetParam();
    CDlgDiary& page = Open();
    const std::wstring first = page.CurrentPage();
    HWND box = TypedBox(150, 120, c.text);
    ASSERT_TRUE(box);
    // The box must still have the focus here, or the page turn would not meet a box being edited.
    ASSERT_EQ(box, ::GetFocus());
    const std::wstring idt = page.TextBoxes()[0]->GetIdt();
    page.NextPage(true);
    ASSERT_NE(first, page.CurrentPage());
    EXPECT_TRUE(page.TextBoxes().empty());
    ::SendMessageW(Page(), WM_ENDSESSION, TRUE, 0);
    ::SendMessageW(Page(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(TakeQuit()) << "closing the page window ends the program";
    Pump();
    // The page turn, the session's end and the close could each save the box. Together they must
    // leave one row for a box with text and none for an empty one.
    EXPECT_EQ(c.rowsAfter, BoxRows());
    if (c.rowsAfter) {
        // The page has changed by the time the session ends, so a save that took the current page
        // then would move the box to the wrong one.
        EXPECT_EQ(first, Value(L"select IdtPage from T_RichEditS where Idt = ?", {idt}));
        EXPECT_EQ(c.text, Value(L"select Text from T_RichEditS where Idt = ?", {idt}));
        // The page object is still usable after its window has been told to close, so it can load
        // the first page and show the box there.
        page.FirstPage();
        ASSERT_EQ(1u, page.TextBoxes().size());
        EXPECT_EQ(c.text, TextOf(page.TextBoxes()[0]->Handle()));
    }
    diary_.reset();
    EXPECT_EQ(c.rowsAfter, BoxRows()) << "destruction touches nothing twice";
}

INSTANTIATE_TEST_SUITE_P(Boxes, TurnWhileEditing,
                         testing::Values(TurnCase{L"abc", 1}, TurnCase{L"中文日记", 1}, TurnCase{L"", 0}));

TEST_F(PageItemsTest, TheSessionsEndSavesTheBoxBeingEdited) {
    CDlgDiary& page = Open();
    HWND box = TypedBox(150, 120, L"late");
    const std::wstring idt = page.TextBoxes()[0]->GetIdt();
    ::SendMessageW(Page(), WM_ENDSESSION, TRUE, 0);
    // Read without pumping: Windows may end the process once WM_ENDSESSION returns, so the save
    // has to happen inside the handler and not through a posted message.
    EXPECT_EQ(L"late", Value(L"select Text from T_RichEditS where Idt = ?", {idt}));
    EXPECT_EQ(page.CurrentPage(), Value(L"select IdtPage from T_RichEditS where Idt = ?", {idt}));
    EXPECT_FALSE(::IsWindowEnabled(box));
}

TEST_F(PageItemsTest, DestroyingThePageWindowSavesTheBoxBeingEdited) {
    CDlgDiary& page = Open();
    TypedBox(150, 120, L"kept");
    // Copied before the reset, because the page reference is dangling afterwards.
    const std::wstring idt = page.TextBoxes()[0]->GetIdt();
    const std::wstring current = page.CurrentPage();
    diary_.reset();
    EXPECT_EQ(L"kept", Value(L"select Text from T_RichEditS where Idt = ?", {idt}));
    EXPECT_EQ(current, Value(L"select IdtPage from T_RichEditS where Idt = ?", {idt}));
    EXPECT_EQ(nullptr, g_hDiaryWnd);
}

TEST_F(PageItemsTest, ARowThatNeverGotItsPageIsRemovedWhenTheBookLoads) {
    // The row has no IdtPage, the state a newly clicked box is in until its first save. A program
    // that ended in between leaves such a row behind.
    ASSERT_TRUE(ExecSql(book_, {L"insert into T_RichEditS (Idt, AutoExternWH) values ('RichEdit_orphan', 1)", {}},
                        nullptr, false));
    Open();
    EXPECT_EQ(0, BoxRows());
}

TEST_F(PageItemsTest, APictureFromTheDialogIsStoredByteForByte) {
    CDlgDiary& page = Open();
    const std::wstring png = ChoosePng(L"chosen.png", 20, 10, 0xFF00A000);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(png, bytes));
    page.AddPicture(50, 60);
    ASSERT_EQ(1u, page.Pictures().size());
    CWndImage* picture = page.Pictures()[0].get();
    EXPECT_EQ(picture->Handle(), ::GetFocus());
    SqlRows rows = Rows(L"select Idt, x, y, width, height, Alpha, IdtPage, ImageExt from T_PageImageS");
    ASSERT_EQ(1u, rows.size());
    // The picture file is 20 x 10, but a new item starts at 64 x 64 whatever its proportions, at
    // the point given to AddPicture.
    EXPECT_EQ((SqlRow{picture->GetIdt(), L"50", L"60", L"64", L"64", L"100", page.CurrentPage(), L".png"}), rows[0]);
    // The blob equals the chosen file byte for byte, so the picture is stored as it was and not
    // encoded again.
    EXPECT_EQ(bytes, Blob(db::col::kImageData, db::kPageImageS, picture->GetIdt()));
    const std::wstring shown = picture->ImagePath();
    EXPECT_EQ(L".png", shown.substr(shown.size() - 4));
    // ImageExt is stored with its dot; a path that added the extension to a name already ending in
    // it would show up here.
    EXPECT_EQ(std::wstring::npos, shown.find(L".png.png"));
    for (const std::wstring& name : FilesIn(temp_)) EXPECT_EQ(std::wstring::npos, name.find(L".png.png")) << name;

    // A file that is no picture is refused; a cancelled dialog does nothing.
    const std::wstring text = dir_.File(L"note.png");
    ASSERT_TRUE(WriteWholeFile(text, "text", 4));
    ChosenFile() = text;
    page.AddPicture(10, 10);
    ChosenFile().clear();
    page.AddPicture(10, 10);
    EXPECT_EQ(1u, page.Pictures().size());
    EXPECT_EQ(1, Count(L"select count(*) from T_PageImageS"));

    page.OpenPage(false);
    ASSERT_EQ(1u, page.Pictures().size());
    EXPECT_EQ(RECT({50, 60, 114, 124}).left, RectOnPage(page.Pictures()[0]->Handle()).left);
}

TEST_F(PageItemsTest, AStoredExtensionNeverBuildsAPathOutsideTheTemporaryFolder) {
    // The page is added first with a known identifier, so the picture rows can name it before the
    // window opens and loads them.
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    const std::wstring png = dir_.File(L"source.png");
    ASSERT_TRUE(WritePng(png, 8, 8, 0xFF0000FF));
    ASSERT_TRUE(ExecSql(book_, {L"insert into T_PageImageS (Idt, IdtPage, x, y, width, height, Alpha, ImageExt) "
                                L"values ('PageImage_x', 'idt_page_1', 5, 5, 30, 30, 100, ?)",
                                {L"\\..\\..\\escaped.png"}},
                        nullptr, false));
    ASSERT_TRUE(WriteBlobField(book_, db::col::kImageData, db::kPageImageS, db::col::kIdt, L"PageImage_x", png));
    // The second row has a position far off the page on both axes and a size of -4 by 0, to see
    // what loading makes of them.
    ASSERT_TRUE(ExecSql(book_, {L"insert into T_PageImageS (Idt, IdtPage, x, y, width, height, Alpha, ImageExt) "
                                L"values ('PageImage_y', 'idt_page_1', -90000, 99999999, -4, 0, 50, '.JPG')",
                                {}},
                        nullptr, false));
    ASSERT_TRUE(WriteBlobField(book_, db::col::kImageData, db::kPageImageS, db::col::kIdt, L"PageImage_y", png));
    CDlgDiary& page = Open();
    ASSERT_EQ(2u, page.Pictures().size());
    EXPECT_FALSE(FileExists(dir_.Path() + L"\\escaped.png"));
    EXPECT_FALSE(FileExists(dir_.Path() + L"\\..\\escaped.png"));
    const std::wstring shown = page.Pictures()[0]->ImagePath();
    // A path that starts in the temporary folder could still climb out with "..", so this check
    // stands beside the two for a file outside it.
    EXPECT_EQ(temp_, shown.substr(0, temp_.size()));
    EXPECT_EQ(L".png", shown.substr(shown.size() - 4));
    // The extension's capitals are kept.
    EXPECT_EQ(L".JPG", page.Pictures()[1]->ImagePath().substr(page.Pictures()[1]->ImagePath().size() - 4));
    // Damaged geometry comes back on the page at a usable size.
    const RECT r = RectOnPage(page.Pictures()[1]->Handle());
    // x = -90000 becomes 0, y = 99999999 is brought down to 16000 or less, and the unusable size
    // falls back to 64 x 64.
    EXPECT_EQ(0, r.left);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.top, 16000);
    EXPECT_EQ(64, r.right - r.left);
    EXPECT_EQ(64, r.bottom - r.top);
}

TEST_F(PageItemsTest, AMovedPictureStoresItsOwnPlaceWhenAnotherItemIsActivated) {
    CDlgDiary& page = Open();
    ChoosePng(L"p.png");
    page.AddPicture(20, 20);
    // Both pictures use the same chosen file, so only their identifiers and places tell them
    // apart.
    page.AddPicture(200, 200);
    ASSERT_EQ(2u, page.Pictures().size());
    Pump();
    CWndImage* first = page.Pictures()[0].get();
    // The first picture covers 20 to 83 on both axes, so (30, 30) hits it and misses the second,
    // which starts at 200.
    EXPECT_EQ(1, page.ActivateItemAt(30, 30));
    EXPECT_EQ(first, page.ActivePicture());
    ::MoveWindow(first->Handle(), 300, 40, 80, 70, FALSE);
    // A click elsewhere activates the other picture before the first one's command arrives.
    EXPECT_EQ(1, page.ActivateItemAt(210, 210));
    EXPECT_EQ(page.Pictures()[1].get(), page.ActivePicture());
    // The first picture's command is handled only now, while the second is already active. Saving
    // has to follow the picture the command came from; taking the active one would leave the first
    // row at its old place.
    Pump();
    EXPECT_EQ((SqlRow{L"300", L"40", L"80", L"70"}),
              Rows(L"select x, y, width, height from T_PageImageS where Idt = ?", {first->GetIdt()})[0]);
    EXPECT_EQ((SqlRow{L"200", L"200", L"64", L"64"}),
              Rows(L"select x, y, width, height from T_PageImageS where Idt = ?", {page.Pictures()[1]->GetIdt()})[0]);
}

TEST_F(PageItemsTest, PicturesWinOverBoxesAndThePictureCommandsDeleteTheirPicture) {
    CDlgDiary& page = Open();
    HWND box = TypedBox(60, 60, L"under");
    ::SendMessageW(box, WM_CHAR, 27, 1);
    ChoosePng(L"p.png");
    page.AddPicture(40, 40);
    Pump();
    // The box starts at (49, 45) and the picture covers 40 to 103, so the point lies in both. The
    // result is 1 for either kind of item, which is why the next line asks for the active picture.
    EXPECT_EQ(1, page.ActivateItemAt(60, 60));
    ASSERT_TRUE(page.ActivePicture());
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_DELETEIMAGE, reinterpret_cast<LPARAM>(page.ActivePicture()->Handle()));
    EXPECT_TRUE(page.Pictures().empty());
    EXPECT_EQ(nullptr, page.ActivePicture());
    EXPECT_EQ(0, Count(L"select count(*) from T_PageImageS"));
    EXPECT_EQ(1, BoxRows());
}

TEST_F(PageItemsTest, ClearingAPageEmptiesBothTablesForThatPageOnly) {
    // The second page and its box are there to show a deletion that forgets to limit itself to the
    // current page.
    AddPage(L"idt_page_other", L"2020-01-01 00:00:00");
    ASSERT_TRUE(ExecSql(book_, {L"insert into T_RichEditS (Idt, IdtPage) values ('RichEdit_other', 'idt_page_other')", {}},
                        nullptr, false));
    CDlgDiary& page = Open();
    page.NextPage(false);
    HWND box = TypedBox(60, 60, L"gone");
    ::SendMessageW(box, WM_CHAR, 27, 1);
    ChoosePng(L"p.png");
    page.AddPicture(200, 40);
    // This box is still being edited when the clear command arrives, so the end of its editing
    // must not write it back into the emptied page.
    TypedBox(300, 200, L"being written");
    Boxes().answer = kMsgBoxResultNo;
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_CLEAR, 0);
    ASSERT_EQ(1u, Boxes().texts.size());
    EXPECT_EQ(L"确定要清除当前页的内容吗？", Boxes().texts[0]);
    // After the answer No the picture is still on the page.
    EXPECT_EQ(1u, page.Pictures().size());
    Boxes().answer = kMsgBoxResultYes;
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_CLEAR, 0);
    // Runs whatever the removed items still had in the queue before the rows are counted, so a
    // late save would be noticed.
    Pump();
    EXPECT_TRUE(page.Pictures().empty());
    EXPECT_TRUE(page.TextBoxes().empty());
    EXPECT_EQ(0, Count(L"select count(*) from T_PageImageS where IdtPage = ?", {page.CurrentPage()}));
    EXPECT_EQ(0, Count(L"select count(*) from T_RichEditS where IdtPage = ?", {page.CurrentPage()}));
    EXPECT_EQ(1, BoxRows()) << "the other page keeps its box";
}

TEST_F(PageItemsTest, AFailedClearChangesNothing) {
    CDlgDiary& page = Open();
    HWND box = TypedBox(60, 60, L"stays");
    ::SendMessageW(box, WM_CHAR, 27, 1);
    // A trigger that refuses the second deletion makes the transaction fail.
    Refuse(L"keep", L"before delete on T_RichEditS");
    // Called directly, without the menu command's question, so the one message counted below is
    // the database error.
    page.ClearPage();
    // The window is still there along with its row: items may leave the page only after the
    // deletion has succeeded in the book.
    EXPECT_EQ(1u, page.TextBoxes().size());
    EXPECT_EQ(1, BoxRows());
    ASSERT_EQ(1u, Boxes().texts.size());
    EXPECT_EQ(L"数据库语句执行失败！", Boxes().texts[0]);
}

TEST_F(PageItemsTest, AFailedSaveShowsTheDatabaseMessageAndWritesNeitherTextNorBlob) {
    CDlgDiary& page = Open();
    HWND box = TypedBox(80, 80, L"unsaved");
    const std::wstring idt = page.TextBoxes()[0]->GetIdt();
    // The trigger fires only for an update that touches RtfData, so the other columns could be
    // written before the failure and would have to be rolled back.
    Refuse(L"refuse", L"before update of RtfData on T_RichEditS");
    EXPECT_FALSE(page.SaveTextBox(idt));
    ASSERT_EQ(1u, Boxes().texts.size());
    EXPECT_EQ(L"数据库语句执行失败！", Boxes().texts[0]);
    SqlRows rows = Rows(L"select Text, IdtPage, RtfData is null from T_RichEditS where Idt = ?", {idt});
    ASSERT_EQ(1u, rows.size());
    // The row itself dates from the box's creation; its text and page are still empty because the
    // failed save left nothing behind.
    EXPECT_EQ((SqlRow{L"", L"", L"1"}), rows[0]) << "row values and blob go together or not at all";
    // A failed save must not mark the box as stored, because the end of editing is what tries
    // again.
    EXPECT_FALSE(page.TextBoxes()[0]->Stored());
    // Once the book takes writes again the box's end of editing stores it.
    ASSERT_TRUE(ExecSql(book_, {L"drop trigger refuse", {}}, nullptr, false));
    ::SendMessageW(box, WM_CHAR, 27, 1);
    // The typed text stayed in the editor through the failure, so Esc could save it in full.
    EXPECT_EQ(L"unsaved", Value(L"select Text from T_RichEditS where Idt = ?", {idt}));
}

TEST_F(PageItemsTest, APictureThatCannotBeStoredLeavesNoRowAndNoPicture) {
    CDlgDiary& page = Open();
    ChoosePng(L"p.png");
    Refuse(L"refuse", L"before insert on T_PageImageS");
    page.AddPicture(30, 30);
    EXPECT_TRUE(page.Pictures().empty());
    EXPECT_EQ(0, Count(L"select count(*) from T_PageImageS"));
    ASSERT_EQ(1u, Boxes().texts.size());
    // The picture is copied into the temporary folder under a name starting with NoteImage_, and a
    // refused insert must remove that copy. Only this prefix is checked, so other files may remain
    // there.
    for (const std::wstring& name : FilesIn(temp_)) EXPECT_NE(0u, name.find(L"NoteImage_")) << "the copy is gone";
}

}  // namespace
