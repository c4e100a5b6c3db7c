// The paragraph icon picker over a fake text box and the shipped user database: adding through the
// file-dialog seam, double clicks that set the caret paragraph's icon, clearing, deleting, and its layout.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "FileIo.h"
#include "GdiplusUtils.h"
#include "SqlFunctions.h"
#include "ToolBarFixture.h"

using toolbartest::ChosenFile;
using toolbartest::FakeBox;
using toolbartest::ToolBarTest;

namespace {

// A w x h PNG file of one colour.
bool WritePng(const std::wstring& path, int w, int h, DWORD argb) {
    CLSID png;
    // The order matters: the encoder is looked up only once GDI+ is running. A negative lookup
    // result means there is no PNG encoder, and the caller gets false before any bitmap is made.
    if (!EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(argb));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// Each test drives the picker with window messages, as clicks would, and then compares up to three
// views of the result: the rows of T_IconS, the tiles of the grid and the icons on the paragraphs
// of the box's document.
class IconManagerTest : public ToolBarTest {
protected:
    // The tool bar under the box with its icon picker open.
    CDlgIconManager& Open(FakeBox& box) {
        // The bar has to serve the box before its icon button is clicked, because the picker works
        // on the box that the bar serves.
        ShowFor(box);
        Click(CDlgMenuRichEdit::kLineIcon);
        CDlgIconManager& icons = g_RichEditToolBar.IconPicker();
        EXPECT_TRUE(icons.Handle() && ::IsWindowVisible(icons.Handle()));
        return icons;
    }
    // Sends the WM_COMMAND that a clicked button sends to its parent. SendMessage returns only
    // after the picker has handled it, so the result can be checked on the next line.
    void Press(CDlgIconManager& icons, int id) {
        ::SendMessageW(icons.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(icons.Handle(), id)));
    }
    void Add(CDlgIconManager& icons, const std::wstring& path) {
        // Each call sets up its own ChosenFile, so the expected count is 1 even in a test that
        // adds several files. An empty path stands for a cancelled dialog.
        ChosenFile chosen(path);
        Press(icons, CDlgIconManager::kAdd);
        EXPECT_EQ(1, ChosenFile::Calls());
    }
    SqlRows Rows() {
        SqlRows rows;
        // Sorting by rowid returns the rows in the order they were inserted. DateTime has a
        // resolution of one second, so icons added in quick succession could share a value.
        QueryRows(db, {L"select Idt, width, height, FileTitle, DateTime from T_IconS order by rowid", {}}, rows, nullptr,
                  false);
        return rows;
    }
    // The centre of a grid tile in the grid's client coordinates.
    static LPARAM TileCentre(CDlgIconManager& icons, int index) {
        const ViewItem* tile = icons.Grid().GetItem(index);
        if (!tile) return MAKELPARAM(0, 0);
        // The scroll offsets are passed in so that the point is where the tile is shown now, not
        // where it lies in the unscrolled grid.
        const RECT r = tile->ScreenRect(icons.Grid().ScrollX(), icons.Grid().ScrollY());
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static TGlyphImage* IconOf(FakeBox& box, size_t paragraph) {
        TRichEdit* e = box.Editor();
        // Null is returned for a paragraph without an icon, and also when there is no editor or
        // the index is past the last paragraph.
        if (!e || paragraph >= e->document.paragraphs.size()) return nullptr;
        return e->document.paragraphs[paragraph].icon;
    }
};

}  // namespace

TEST_F(IconManagerTest, AnAddedPngIsStoredByteForByteAndShownInTheGrid) {
    const std::wstring png = dir.File(L"smile.png");
    // Width and height differ so that storing them in each other's column would show: the row must
    // say 24 and 20.
    ASSERT_TRUE(WritePng(png, 24, 20, 0xFFFF8000));
    FakeBox& box = Box();
    CDlgIconManager& icons = Open(box);
    EXPECT_EQ(0, icons.Grid().GetItemCount());
    // While the dialog is open the pop-up stays shown, also when it loses the activation, and the bar is busy.
    bool busy = false, shown = false;
    // Add is not used here because the During hook has to be set after the chosen file is set up
    // and before the button is pressed.
    ChosenFile chosen(png);
    // Runs inside the press below, at the moment the file dialog would be open. It only records
    // what it sees; the two flags are checked once the press has returned.
    ChosenFile::During() = [&] {
        busy = g_RichEditToolBar.IsBusy();
        ::SendMessageW(icons.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        shown = ::IsWindowVisible(icons.Handle()) != FALSE;
    };
    Press(icons, CDlgIconManager::kAdd);
    EXPECT_EQ(icons.Handle(), ChosenFile::Owner());
    EXPECT_TRUE(busy);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(g_RichEditToolBar.IsBusy());
    const SqlRows rows = Rows();
    ASSERT_EQ(1u, rows.size());
    // A find result of 0 means that the key starts with this prefix, not merely that it contains
    // it.
    EXPECT_EQ(0u, rows[0][0].find(L"Icon_"));
    EXPECT_EQ(L"24", rows[0][1]);
    EXPECT_EQ(L"20", rows[0][2]);
    // FileTitle keeps only the extension of "smile.png", not the whole name.
    EXPECT_EQ(L".png", rows[0][3]);
    EXPECT_EQ(19u, rows[0][4].size());  // "YYYY-mm-dd HH:MM:SS"
    const std::wstring copy = dir.File(L"back.bin");
    // The blob is written out to a second file so that both sides are read the same way. Comparing
    // them as std::string covers the zero bytes inside a PNG as well.
    ASSERT_TRUE(ReadBlobField(db, L"IconData", L"T_IconS", L"Idt", rows[0][0], copy));
    std::string stored, original;
    ASSERT_TRUE(ReadWholeFile(copy, stored));
    ASSERT_TRUE(ReadWholeFile(png, original));
    EXPECT_EQ(original, stored);
    ASSERT_EQ(1, icons.Grid().GetItemCount());
    ViewImageItem item;
    ASSERT_TRUE(icons.Grid().GetImageByKey(icons.Grid().GetItem(0)->key, item));
    // A tile carries the Idt of its row as its name, which is what links the grid to the table.
    EXPECT_EQ(rows[0][0], item.name);
    // Once the dialog is closed, losing the activation hides the pop-up again.
    ::SendMessageW(icons.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(::IsWindowVisible(icons.Handle()));
}

TEST_F(IconManagerTest, FilesThatAreNoPictureAddNothingAndTheSameFileTwiceAddsTwoIcons) {
    const std::wstring text = dir.File(L"notes.png");
    // The name ends in .png but the content is plain text, so the refusal cannot come from the
    // extension. 13 is the length of the text without its terminating null.
    ASSERT_TRUE(WriteWholeFile(text, "not a picture", 13));
    const std::wstring png = dir.File(L"dot.png");
    ASSERT_TRUE(WritePng(png, 8, 8, 0xFF0000FF));
    FakeBox& box = Box();
    CDlgIconManager& icons = Open(box);
    Add(icons, text);
    Add(icons, L"");  // cancelled
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(0, icons.Grid().GetItemCount());
    Add(icons, png);
    Add(icons, png);
    const SqlRows rows = Rows();
    ASSERT_EQ(2u, rows.size());
    // Keys are made per addition, not from the content, so equal files still get separate rows.
    EXPECT_NE(rows[0][0], rows[1][0]);
    EXPECT_EQ(2, icons.Grid().GetItemCount());
}

TEST_F(IconManagerTest, ADoubleClickSetsTheCaretParagraphsIconWhichSurvivesSavingAndReloading) {
    const std::wstring png = dir.File(L"mood.png");
    ASSERT_TRUE(WritePng(png, 16, 16, 0xFF20A020));
    FakeBox& box = Box();
    // The bar character starts a new paragraph, and typing leaves the caret at the end. Paragraph
    // 1 is therefore the one that must receive the icon, while paragraph 0 must stay without.
    box.Type(L"第一段|第二段");
    CDlgIconManager& icons = Open(box);
    Add(icons, png);
    ASSERT_EQ(1, icons.Grid().GetItemCount());
    // Beside the icons: nothing.
    RECT grid;
    ::GetClientRect(icons.Grid().Handle(), &grid);
    ::SendMessageW(icons.Handle(), WM_PENWELL_ITEMDBLCLK, reinterpret_cast<WPARAM>(icons.Grid().Handle()),
                   MAKELPARAM(grid.right - 2, grid.bottom - 2));
    EXPECT_EQ(nullptr, IconOf(box, 0));
    EXPECT_EQ(nullptr, IconOf(box, 1));
    // On the icon: the caret's paragraph (the second) gets it.
    ::SendMessageW(icons.Handle(), WM_PENWELL_ITEMDBLCLK, reinterpret_cast<WPARAM>(icons.Grid().Handle()),
                   TileCentre(icons, 0));
    EXPECT_EQ(nullptr, IconOf(box, 0));
    ASSERT_NE(nullptr, IconOf(box, 1));
    const std::wstring rtf = dir.File(L"box.rtf");
    ASSERT_TRUE(TRichEditSaveRft(box.editor, rtf.c_str()));
    // The file is loaded into a second box, so an icon found there can only have come from the RTF
    // and not from the first box's memory.
    FakeBox& reloaded = Box({20, 200, 320, 300});
    ASSERT_TRUE(TRichEditLoadRtf(reloaded.editor, rtf.c_str(), TRUE));
    EXPECT_NE(std::wstring::npos, reloaded.Text().find(L"第二段"));
    EXPECT_EQ(nullptr, IconOf(reloaded, 0));
    EXPECT_NE(nullptr, IconOf(reloaded, 1));
    // The clear button takes it away again.
    Press(icons, CDlgIconManager::kClear);
    // The picker still targets the first box, since the bar was never shown for the reloaded one.
    EXPECT_EQ(nullptr, IconOf(box, 1));
}

TEST_F(IconManagerTest, DeletingRemovesTheSelectedIconsInOneTransaction) {
    const std::wstring png = dir.File(L"a.png");
    ASSERT_TRUE(WritePng(png, 10, 10, 0xFF808080));
    FakeBox& box = Box();
    CDlgIconManager& icons = Open(box);
    // All three icons come from one file, so only their keys tell them apart in the checks below.
    for (int i = 0; i < 3; ++i) Add(icons, png);
    ASSERT_EQ(3, icons.Grid().GetItemCount());
    const SqlRows before = Rows();
    ASSERT_EQ(3u, before.size());
    // Tiles 0 and 2 are chosen around an unselected one, so deleting a whole range instead of the
    // selection would be noticed.
    icons.Grid().SetItemSelected(0, true);
    icons.Grid().SetItemSelected(2, true);
    // A failing deletion keeps the rows and the grid.
    ASSERT_TRUE(ExecSql(db, {L"create trigger keep_icons2 before delete on T_IconS when old.Idt = '" + before[2][0] +
                                 L"' begin select raise(abort, 'kept'); end",
                             {}},
                        nullptr, false));
    // The trigger aborts only for the last icon's row. The first icon's deletion succeeds on its
    // own and must still be undone.
    Press(icons, CDlgIconManager::kDelete);
    EXPECT_EQ(3u, Rows().size());  // the first statement was rolled back with the second
    EXPECT_EQ(3, icons.Grid().GetItemCount());
    ASSERT_TRUE(ExecSql(db, {L"drop trigger keep_icons2", {}}, nullptr, false));
    // Nothing is selected again before this press, so it also shows that the selection outlived
    // the failed deletion.
    Press(icons, CDlgIconManager::kDelete);
    const SqlRows after = Rows();
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(before[1][0], after[0][0]);
    ASSERT_EQ(1, icons.Grid().GetItemCount());
    ViewImageItem item;
    ASSERT_TRUE(icons.Grid().GetImageByKey(icons.Grid().GetItem(0)->key, item));
    EXPECT_EQ(before[1][0], item.name);
}

TEST_F(IconManagerTest, IconsAreLoadedOldestFirstAndTheButtonsSitAtTheBottom) {
    // Insertion order and date order are opposed on purpose. Icon 0 is 12 pixels wide, coloured
    // 0xFF000040 and dated 2024; icon 1 is 16 wide, coloured 0xFF004000 and dated 2023, so it must
    // come first.
    for (int i = 0; i < 2; ++i) {
        const std::wstring png = dir.File(L"p" + std::to_wstring(i) + L".png");
        ASSERT_TRUE(WritePng(png, 12 + i * 4, 12, 0xFF000000 | (0x40 << (i * 8))));
        const std::wstring idt = L"Icon_seed_" + std::to_wstring(i);
        ASSERT_TRUE(SetRecord(db, L"Idt", L"T_IconS", L"Idt", idt, nullptr,
                              {{L"width", std::to_wstring(12 + i * 4)},
                               {L"height", L"12"},
                               {L"DateTime", i == 0 ? L"2024-05-02 10:00:00" : L"2023-01-01 08:00:00"},
                               {L"FileTitle", L".png"}}));
        // The picture is written into a row that already exists, found by its key, so the record
        // has to be set first.
        ASSERT_TRUE(WriteBlobField(db, L"IconData", L"T_IconS", L"Idt", idt, png));
    }
    FakeBox& box = Box();
    CDlgIconManager& icons = Open(box);
    ASSERT_EQ(2, icons.Grid().GetItemCount());
    ViewImageItem first;
    ASSERT_TRUE(icons.Grid().GetImageByKey(icons.Grid().GetItem(0)->key, first));
    EXPECT_EQ(L"Icon_seed_1", first.name);  // the older one
    RECT client, del, add, clear, grid;
    HWND wnd = icons.Handle();
    ::GetClientRect(wnd, &client);
    // The control rectangles are brought into the picker's client coordinates, so they can be
    // compared directly with its client rectangle.
    TToParentRect(&del, ::GetDlgItem(wnd, CDlgIconManager::kDelete));
    TToParentRect(&add, ::GetDlgItem(wnd, CDlgIconManager::kAdd));
    TToParentRect(&clear, ::GetDlgItem(wnd, CDlgIconManager::kClear));
    TToParentRect(&grid, icons.Grid().Handle());
    EXPECT_EQ(client.right, del.right);
    EXPECT_EQ(client.bottom, del.bottom);
    EXPECT_EQ(del.left, add.right);
    EXPECT_EQ(client.bottom, add.bottom);
    EXPECT_EQ(client.bottom, clear.bottom);
    EXPECT_EQ(0, grid.left);
    EXPECT_EQ(client.right, grid.right);
    // The grid ends 3 pixels above the higher of the two buttons. With tops at 200 and 202, its
    // bottom edge would be 197.
    EXPECT_EQ(std::min(del.top, add.top) - 3, grid.bottom);
    EXPECT_EQ(box.wnd, icons.TargetBox());
}
