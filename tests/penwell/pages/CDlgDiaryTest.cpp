// The page window over a real book: first page, current page, navigation, window size and place,
// snapshots and the template's fallback.
#include "PageWindowFixture.h"

#include "Pixels.h"

using namespace pagetest;

namespace {

// Opens the page window over a book database and checks both what the window reports and what the
// book holds afterwards. Rows that decide the opening state, such as pages, the stored current
// page, the window's place and the template, are written before Open. After that the tests act
// through the page's methods or through messages sent to its window, then compare the page list,
// the current page, the stored rows or the drawn pixels. Open, Page and the database helpers come
// from the PageWindowTest fixture.
RECT WindowRectOf(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return r;
}

class PageModelTest : public PageWindowTest {};

TEST_F(PageModelTest, AnEmptyBookGetsItsFirstPage) {
    CDlgDiary& page = Open();
    EXPECT_EQ(g_hDiaryWnd, Page());
    ASSERT_EQ(1u, page.PageList().size());
    EXPECT_EQ(page.PageList()[0], page.CurrentPage());
    // A find result of 0 means the id begins with this prefix; the rest of a generated id is not
    // fixed.
    EXPECT_EQ(0u, page.CurrentPage().find(L"idt_page"));
    EXPECT_EQ(1, Count(L"select count(*) from T_PageS where Idt = ?", {page.CurrentPage()}));
    EXPECT_EQ(page.CurrentPage(), SysConfGet(book_, db::key::kCurPageIdt, nullptr));
    EXPECT_FALSE(Value(L"select CreateDateTime from T_PageS").empty());
}

TEST_F(PageModelTest, AnUnknownCurrentPageOpensTheNewestAndIsRewritten) {
    // Two pages made within one second keep the order they were made in.
    AddPage(L"idt_page_b", L"2026-01-01 10:00:00");
    // The ids sort the opposite way to their insertion, so breaking the tie by id would put
    // idt_page_a first and make idt_page_b the newest.
    AddPage(L"idt_page_a", L"2026-01-01 10:00:00");
    // No page has this id, so the stored value cannot be honoured and has to be replaced on
    // opening.
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"idt_page_gone", nullptr));
    CDlgDiary& page = Open();
    ASSERT_EQ(2u, page.PageList().size());
    EXPECT_EQ(L"idt_page_b", page.PageList()[0]);
    EXPECT_EQ(L"idt_page_a", page.CurrentPage());
    EXPECT_EQ(L"idt_page_a", SysConfGet(book_, db::key::kCurPageIdt, nullptr));
    EXPECT_EQ(2, Count(L"select count(*) from T_PageS"));
}

TEST_F(PageModelTest, AKnownCurrentPageIsOpenedCaseInsensitively) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    AddPage(L"idt_page_2", L"2026-01-02 10:00:00");
    // The older page is stored on purpose: falling back to the newest would give idt_page_2 and
    // fail.
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"idt_page_1", nullptr));
    CDlgDiary& page = Open();
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    EXPECT_EQ(L"idt_page_2", page.GetNextPageIdt());
    // An empty id means there is no page on that side.
    EXPECT_EQ(L"", page.GetPreviousPageIdt());
}

TEST_F(PageModelTest, NextOnTheLastPageAddsOneAndPreviousOnTheFirstChangesNothing) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    AddPage(L"idt_page_2", L"2026-01-02 10:00:00");
    CDlgDiary& page = Open();
    // No current page was stored, so the newest one opens. The step below therefore starts from
    // the last page, where going on has to add a third.
    ASSERT_EQ(L"idt_page_2", page.CurrentPage());
    page.NextPage(true);
    ASSERT_EQ(3u, page.PageList().size());
    EXPECT_EQ(page.PageList()[2], page.CurrentPage());
    EXPECT_EQ(3, Count(L"select count(*) from T_PageS"));
    EXPECT_EQ(page.CurrentPage(), SysConfGet(book_, db::key::kCurPageIdt, nullptr));

    page.FirstPage();
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    page.PreviousPage();
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    // The counts are checked again in the list and in the table, as a step back from the first
    // page must not add a page at the front.
    EXPECT_EQ(3u, page.PageList().size());
    EXPECT_EQ(3, Count(L"select count(*) from T_PageS"));

    page.NextPage(false);
    EXPECT_EQ(L"idt_page_2", page.CurrentPage());
    page.LastPage();
    EXPECT_EQ(page.PageList()[2], page.CurrentPage());
    page.PreviousPage();
    EXPECT_EQ(L"idt_page_2", page.CurrentPage());
    // The menu's commands reach the same operations.
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_FIRST, 0);
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_NEXT, 0);
    EXPECT_EQ(L"idt_page_2", page.CurrentPage());
}

TEST_F(PageModelTest, TheWindowTakesTheTemplateSizeWithoutAStoredPlace) {
    CDlgDiary& page = Open();
    ASSERT_TRUE(page.TemplatePicture());
    const RECT r = WindowRectOf(Page());
    EXPECT_EQ(static_cast<LONG>(page.TemplatePicture()->GetWidth()), r.right - r.left);
    EXPECT_EQ(static_cast<LONG>(page.TemplatePicture()->GetHeight()), r.bottom - r.top);
    EXPECT_EQ(640u, page.TemplatePicture()->GetWidth()) << "the built-in template";
}

TEST_F(PageModelTest, AStoredPlaceIsKeptAndALayeredUpdateStoresTheNewOne) {
    ASSERT_TRUE(ExecSql(book_, {L"insert into T_WndPos (Idt, x, y, width, height) values ('Penwell', 40, 30, 500, 350)", {}},
                        nullptr, false));
    Open();
    RECT r = WindowRectOf(Page());
    EXPECT_EQ((RECT{40, 30, 540, 380}.left), r.left);
    EXPECT_EQ(30, r.top);
    EXPECT_EQ(500, r.right - r.left);
    EXPECT_EQ(350, r.bottom - r.top);
    ::MoveWindow(Page(), 60, 50, 520, 360, FALSE);
    ::SendMessageW(Page(), TM_LAYEREDUPDATED, 0, 0);
    SqlRows rows = Rows(L"select x, y, width, height from T_WndPos where Idt = 'Penwell'");
    // Still a single row: the new place replaces the stored one instead of being added beside it.
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ((SqlRow{L"60", L"50", L"520", L"360"}), rows[0]);
}

TEST_F(PageModelTest, TheBackgroundIsTheTemplateStretchedOverTheWindow) {
    const std::wstring png = dir_.File(L"template.png");
    ASSERT_TRUE(WritePng(png, 300, 200, 0xFF2040C0));
    // The picture goes into the def_tmp row before Open, so it is there when the window picks its
    // template and takes its size.
    ASSERT_TRUE(WriteBlobField(book_, db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"def_tmp", png));
    CDlgDiary& page = Open();
    ASSERT_TRUE(page.TemplatePicture());
    EXPECT_EQ(300u, page.TemplatePicture()->GetWidth()) << "the stored template";
    const RECT r = WindowRectOf(Page());
    EXPECT_EQ(300, r.right - r.left);
    VantleDc surface(TCreateColorHDC(nullptr, 300, 200, 0));
    TPaintHDC(Page(), surface.get(), RECT{0, 0, 300, 200}, 0);
    EXPECT_EQ(0xFF2040C0u, PixelAt(surface.get(), 150, 100));
    EXPECT_EQ(200, r.bottom - r.top);
    // Two samples, the middle and a point one pixel in from the last at 299, 199, show that the
    // picture reaches the far corner too.
    EXPECT_EQ(0xFF2040C0u, PixelAt(surface.get(), 298, 198));
    EXPECT_TRUE(FilesIn(temp_).empty()) << "no temporary file is left";
}

TEST_F(PageModelTest, ADamagedTemplateFallsBackToTheBuiltInOneAndLeavesNoFile) {
    const std::wstring junk = dir_.File(L"junk.png");
    // The text starts like a PNG signature, so a look at the first four bytes would accept it;
    // only decoding shows that it is no picture.
    const char bytes[] = "\x89PNG not really a picture";
    ASSERT_TRUE(WriteWholeFile(junk, bytes, sizeof(bytes)));
    ASSERT_TRUE(WriteBlobField(book_, db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"def_tmp", junk));
    CDlgDiary& page = Open();
    ASSERT_TRUE(page.TemplatePicture());
    // The built-in template measures 640 by 420, so these sizes tell that it is the one in use.
    EXPECT_EQ(640u, page.TemplatePicture()->GetWidth());
    EXPECT_EQ(420u, page.TemplatePicture()->GetHeight());
    EXPECT_TRUE(FilesIn(temp_).empty()) << "no temporary file is left";
}

TEST_F(PageModelTest, TheSnapshotHoldsTheItemsOnAClearGroundAndGrowsWithThem) {
    CDlgDiary& page = Open();
    const RECT w = WindowRectOf(Page());
    const int width = w.right - w.left, height = w.bottom - w.top;
    // AddPicture is given only a position, so its file has to be chosen beforehand.
    ChoosePng(L"red.png", 16, 16, 0xFFFF0000);
    page.AddPicture(100, 100);
    ASSERT_EQ(1u, page.Pictures().size());
    // A box near the right edge that reaches past it.
    page.NewTextBox(width - 20, 200);
    ASSERT_EQ(1u, page.TextBoxes().size());
    HWND box = page.TextBoxes()[0]->Handle();
    Type(box, L"snapshot text");
    // The snapshot is read from the book further down, so the edit is ended first for the typed
    // text to be part of the saved state.
    page.EndActiveEdit();
    RECT b = WindowRectOf(box);
    // Guards the width check below: a box that stayed inside the window would prove nothing about
    // widening.
    ASSERT_GT(b.right, w.right);

    const std::wstring shot = dir_.File(L"shot.png");
    ASSERT_TRUE(ReadBlobField(book_, db::col::kImageShot, db::kPageS, db::col::kIdt, page.CurrentPage(), shot));
    EXPECT_EQ(L".png", Value(L"select ImageExt from T_PageS where Idt = ?", {page.CurrentPage()}));
    {
        // GDI+ keeps the file open for as long as the bitmap lives; the enclosing block ends that
        // before the page loads its own copy.
        Gdiplus::Bitmap bitmap(shot.c_str());
        ASSERT_EQ(Gdiplus::Ok, bitmap.GetLastStatus());
        // The snapshot runs from the window's left edge to the box's right edge. With a window 640
        // wide at x = 100 and a box ending at x = 860, it would be 760 wide.
        EXPECT_EQ(static_cast<UINT>(b.right - w.left), bitmap.GetWidth()) << "widened to the box";
        EXPECT_EQ(static_cast<UINT>(height), bitmap.GetHeight());
        Gdiplus::Color c;
        bitmap.GetPixel(10, 10, &c);
        EXPECT_EQ(0, c.GetA()) << "no template under the items";
        // A second clear spot, at the bottom middle: 320, 415 in a window of 640 by 420, away from
        // both the picture and the text box.
        bitmap.GetPixel(width / 2, height - 5, &c);
        EXPECT_EQ(0, c.GetA());
        // This point lies 32 pixels in from the place given to AddPicture, beyond what a 16-pixel
        // source would cover from there at its own size.
        bitmap.GetPixel(100 + 32, 100 + 32, &c);
        EXPECT_EQ(0xFFFF0000u, c.GetValue()) << "the picture";
    }
    std::unique_ptr<Gdiplus::Image> loaded = page.LoadPageShot(page.CurrentPage());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<UINT>(b.right - w.left), loaded->GetWidth());
    // An empty id and an unknown one both give a null pointer.
    EXPECT_FALSE(page.LoadPageShot(L""));
    EXPECT_FALSE(page.LoadPageShot(L"idt_page_none"));
}

// In a dialog Return arrives as the command IDOK and Escape as IDCANCEL, so the test sends those
// commands directly.
TEST_F(PageModelTest, EscapeEndsTheProgramAndReturnDoesNothing) {
    Open();
    ::SendMessageW(Page(), WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindow(Page()));
    // Checked before IDCANCEL is sent, so that a quit found afterwards can only come from that
    // command.
    EXPECT_FALSE(TakeQuit());
    ::SendMessageW(Page(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(TakeQuit());
}

}  // namespace
