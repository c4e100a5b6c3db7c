// The template picker over a real page window and a copy of the shipped catalogue: its tiles, a choice that
// becomes the book's template and cover and repaints the page, bad rows, a failing catalogue, its files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BitmapFromDc.h"
#include "CDlgMenuTmp.h"
#include "PageWindowFixture.h"

using pagetest::Boxes;
using pagetest::FilesIn;
using pagetest::PageWindowTest;

namespace {

const wchar_t kBook[] = L"我的日记";

// Fixture that adds a writable catalogue copy, an empty program folder and the picker itself to
// the page window fixture. The order of calls matters: a test changes the catalogue first, then
// calls Open(), then OpenMenu(), because the picker is built on diary_ and fills its grid from the
// catalogue as it stands at that moment.
class TemplatePickerTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before its members are used.
        if (HasFatalFailure()) return;
        // The copy lies in the test's own folder, so a test can insert bad rows or drop the table
        // without changing the shipped file.
        const std::wstring sys = CopyShipped(dir_, L"SysData.db", L"SysData.db");
        ASSERT_FALSE(sys.empty());
        ASSERT_TRUE(catalogue_.Open(sys, L""));
        program_ = dir_.Path() + L"\\prog\\";
        ASSERT_TRUE(::CreateDirectoryW(program_.c_str(), nullptr));
    }
    void TearDown() override {
        // The picker was given raw pointers to the page, the catalogue and the user database, so
        // it goes before the base class takes its own things down.
        menu_.reset();
        PageWindowTest::TearDown();
    }
    // Builds the picker on the open page and replaces an earlier one. The creation is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    CDlgMenuTmp& OpenMenu() {
        TemplatePickerStores stores;
        stores.catalogue = &catalogue_;
        stores.user = &user_;
        stores.bookName = kBook;
        stores.programFolder = program_;
        stores.tempFolder = temp_;
        menu_.reset(new CDlgMenuTmp(diary_.get(), stores));
        EXPECT_TRUE(menu_->CreateModeless());
        return *menu_;
    }
    // Call this before adding bad rows: the query only asks for a picture that is not null, so a
    // row with unreadable bytes would be counted among the expected tiles.
    std::vector<std::wstring> Keys() {
        SqlRows rows;
        QueryRows(catalogue_, {L"select Idt from T_TmpS where Image_Page_R is not null order by rowid", {}}, rows,
                  nullptr, false);
        std::vector<std::wstring> keys;
        for (const SqlRow& row : rows) keys.push_back(row.at(0));
        return keys;
    }
    static std::vector<std::wstring> TileNames(CViewImageS& grid) {
        std::vector<std::wstring> names;
        for (int i = 0; i < grid.GetItemCount(); ++i) names.push_back(static_cast<ViewImageItem*>(grid.GetItem(i))->name);
        return names;
    }
    // Reads a picture through a scratch file. The file is deleted beforehand so that a failed read
    // cannot return the bytes of an earlier call. Failure gives an empty string, so a caller must
    // check for that before comparing two results.
    std::string BlobOf(CSqlite& db, const std::wstring& key) {
        const std::wstring path = dir_.File(L"blob.bin");
        ::DeleteFileW(path.c_str());
        std::string bytes;
        if (ReadBlobField(db, db::col::kImagePageR, db::kTmpS, db::col::kIdt, key, path)) ReadWholeFile(path, bytes);
        ::DeleteFileW(path.c_str());
        return bytes;
    }

    CSqlite catalogue_;
    std::wstring program_;
    std::unique_ptr<CDlgMenuTmp> menu_;
};

TEST_F(TemplatePickerTest, TheGridShowsTheBuiltInTileThenTheCatalogueAndSkipsBadRowsSilently) {
    const std::vector<std::wstring> keys = Keys();
    ASSERT_FALSE(keys.empty());
    // Three kinds of bad row follow: four bytes that are no picture, a null picture, and an empty
    // key.
    ASSERT_TRUE(ExecSql(catalogue_, {L"insert into T_TmpS (Idt, Image_Page_R) values ('broken', X'00010203')", {}},
                        nullptr, false));
    ASSERT_TRUE(ExecSql(catalogue_, {L"insert into T_TmpS (Idt) values ('no picture')", {}}, nullptr, false));
    ASSERT_TRUE(ExecSql(catalogue_, {L"insert into T_TmpS (Idt, Image_Page_R) values ('', X'00')", {}}, nullptr, false));
    Open();
    CDlgMenuTmp& menu = OpenMenu();
    std::vector<std::wstring> names = TileNames(menu.Grid());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(L"tmpdef", names[0]);  // the built-in tile first, then the catalogue's in its query order
    // Both lists are sorted, so this compares which catalogue tiles exist and how often, whatever
    // their order.
    std::vector<std::wstring> catalogue(names.begin() + 1, names.end()), expected = keys;
    std::sort(catalogue.begin(), catalogue.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, catalogue);
    // SetUp created this folder empty, so the file can only have appeared while the page and the
    // menu were opened.
    EXPECT_TRUE(FileExists(program_ + L"tmpdef.png"));
    EXPECT_TRUE(Boxes().texts.empty());
}

TEST_F(TemplatePickerTest, AFailingCatalogueLeavesTheBuiltInTileAndShowsNoMessage) {
    // Without the table the query itself fails, which is a different case from a catalogue with no
    // rows.
    ASSERT_TRUE(ExecSql(catalogue_, {L"drop table T_TmpS", {}}, nullptr, false));
    Open();
    CDlgMenuTmp& menu = OpenMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"tmpdef"}), TileNames(menu.Grid()));
    EXPECT_TRUE(Boxes().texts.empty());
}

TEST_F(TemplatePickerTest, AChoiceBecomesTheBooksTemplateAndCoverAndRepaintsThePage) {
    const std::vector<std::wstring> keys = Keys();
    ASSERT_FALSE(keys.empty());
    const std::wstring key = keys.back();
    CDlgDiary& page = Open();
    CDlgMenuTmp& menu = OpenMenu();
    CViewImageS& grid = menu.Grid();
    const std::vector<std::wstring> names = TileNames(grid);
    // A missing key gives an index equal to the number of names. With 5 tiles that is 5, and the
    // check below stops the test before GetItem is called.
    const int index = static_cast<int>(std::find(names.begin(), names.end(), key) - names.begin());
    ASSERT_LT(index, grid.GetItemCount());
    const ViewItem* tile = grid.GetItem(index);
    // The tile's rectangle is taken at the current scroll offsets because the mouse messages need
    // client coordinates.
    const RECT r = tile->ScreenRect(grid.ScrollX(), grid.ScrollY());
    const LPARAM centre = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(grid.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(grid.Handle(), WM_LBUTTONUP, 0, centre);
    pagetest::Pump();

    const std::string picture = BlobOf(catalogue_, key);
    ASSERT_FALSE(picture.empty());
    // One choice writes the same bytes twice: to the book under the fixed key def_tmp, and to the
    // user database under the book's name.
    EXPECT_EQ(picture, BlobOf(book_, L"def_tmp"));
    EXPECT_EQ(picture, BlobOf(user_, kBook));

    // The page now shows the chosen picture: its template and what the compositor paints.
    const std::wstring file = dir_.File(L"chosen.png");
    ASSERT_TRUE(WriteWholeFile(file, picture.data(), picture.size()));
    std::unique_ptr<Gdiplus::Image> chosen = LoadImageDetached(file);
    ASSERT_TRUE(chosen && page.TemplatePicture());
    auto* expected = static_cast<Gdiplus::Bitmap*>(chosen.get());
    auto* shown = static_cast<Gdiplus::Bitmap*>(page.TemplatePicture());
    ASSERT_EQ(expected->GetWidth(), shown->GetWidth());
    ASSERT_EQ(expected->GetHeight(), shown->GetHeight());
    RECT client = {};
    ::GetClientRect(Page(), &client);
    VantleDc surface(TCreateColorHDC(Page(), client.right, client.bottom, 0));
    TPaintHDC(Page(), surface.get(), client, 0);
    std::unique_ptr<Gdiplus::Bitmap> painted(CreateBitmapFromDC(Page(), surface.get(), client.right, client.bottom));
    ASSERT_TRUE(painted);
    // Painted pixels can equal the picture's own only when no scaling takes place, so they are
    // compared just when both sizes match the client area. Otherwise both counters stay 0.
    const bool pixelForPixel = static_cast<LONG>(expected->GetWidth()) == client.right &&
                               static_cast<LONG>(expected->GetHeight()) == client.bottom;
    int same = 0, samples = 0;
    // Samples a coarse grid instead of all pixels: y runs 5, 42, 79 and x runs 5, 46, 87, up to
    // the picture's edges.
    for (UINT y = 5; y < expected->GetHeight(); y += 37)
        for (UINT x = 5; x < expected->GetWidth(); x += 41) {
            Gdiplus::Color a, b, c;
            expected->GetPixel(x, y, &a);
            shown->GetPixel(x, y, &b);
            EXPECT_EQ(a.GetValue(), b.GetValue()) << x << "," << y;
            if (pixelForPixel) {
                painted->GetPixel(x, y, &c);
                same += a.GetValue() == c.GetValue();
                ++samples;
            }
        }
    EXPECT_EQ(samples, same);
}

TEST_F(TemplatePickerTest, TheGridKeepsItsMarginsAndItsFilesGoWithTheMenu) {
    Open();
    CDlgMenuTmp& menu = OpenMenu();
    // Run before and after the resize. In a client area 300 wide the grid must span 7 to 293 and
    // reach the bottom edge.
    auto margins = [&] {
        RECT client = {}, grid = {};
        ::GetClientRect(menu.Handle(), &client);
        TToParentRect(&grid, menu.Grid().Handle());
        EXPECT_EQ(7, grid.left);
        EXPECT_EQ(client.right - 7, grid.right);
        EXPECT_EQ(client.bottom, grid.bottom);
    };
    margins();
    RECT w = {};
    ::GetWindowRect(menu.Handle(), &w);
    ::SetWindowPos(menu.Handle(), nullptr, 0, 0, w.right - w.left + 60, w.bottom - w.top + 30,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    menu.Relayout();
    margins();
    // The open menu must have files here first, or the empty folder after its destruction would
    // prove nothing.
    EXPECT_FALSE(FilesIn(temp_).empty());
    menu_.reset();
    EXPECT_TRUE(FilesIn(temp_).empty());
}

}  // namespace
