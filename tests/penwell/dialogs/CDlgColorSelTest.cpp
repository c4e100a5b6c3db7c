// The colour picker on a real pop-up with the shipped user database: cells, pixels, posted colours, history.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "BoxWatcher.h"
#include "CDlgColorSel.h"
#include "CDlgMsgBox.h"
#include "MsgBoxSpy.h"
#include "Pixels.h"
#include "Raii.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "TempDir.h"
#include "VantleDc.h"

namespace {

// Opens a real colour picker owned by an undisplayed pop-up and works it with sent mouse and
// command messages. The fixture copies the shipped user database to a temporary folder and hands
// it to the picker class as its static history store, so that has to happen before Open(). A click
// comes back in two ways: as a WM_PENWELL_COLORCHOSEN message in the owner's queue, which Posted()
// takes out, and as a row of T_ColorHistory, which Rows() counts. Centre() supplies the point to
// click or to probe for a pixel.
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class ColorSelTest : public testing::Test {
protected:
    // A failed ASSERT here skips the test body but still runs TearDown, which therefore has to
    // cope with a picker that was not made.
    void SetUp() override {
        std::wstring user = CopyShipped(dir, L"UserData.db");
        ASSERT_FALSE(user.empty());
        ASSERT_TRUE(db.Open(user, L""));
        CDlgColorSel::SetHistoryDb(&db);
        InstallMsgBox();
        owner.reset(::CreateWindowExW(WS_EX_LAYERED, L"Static", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(owner);
    }
    // The history database and the colour chooser are static in CDlgColorSel and would leak into
    // the next test, so both are reset. The window goes first, while the database is still set.
    // The picker may already have deleted itself, so its pointer is compared with null but not
    // followed; the saved window handle decides.
    void TearDown() override {
        if (picker && ::IsWindow(pickerWnd)) ::DestroyWindow(pickerWnd);  // self-deleting
        CDlgColorSel::SetHistoryDb(nullptr);
        CDlgColorSel::SetChooseColor(nullptr);
    }
    // Anchor and noColor_ are set before the window is made, since its size depends on the flag.
    // The picker must come from new because it deletes itself with its window.
    CDlgColorSel& Open(bool noColor = false) {
        picker = new CDlgColorSel(owner.get());
        CDlg::SetAnchor(picker, 100, 100, 140, 120);
        picker->noColor_ = noColor;
        EXPECT_TRUE(picker->CreateModeless());
        pickerWnd = picker->Handle();
        return *picker;
    }
    // The message is sent, not posted, so the picker has handled the click when this returns. The
    // point is in client coordinates, as the cell rectangles are.
    void Click(const RECT& cell) {
        POINT p = Centre(cell);
        ::SendMessageW(pickerWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    // The colours posted to the owner so far, in order.
    std::vector<WPARAM> Posted() {
        // Reading removes the messages, so a second call returns just the colours posted since the
        // first.
        std::vector<WPARAM> list;
        MSG m;
        while (::PeekMessageW(&m, owner.get(), WM_PENWELL_COLORCHOSEN, WM_PENWELL_COLORCHOSEN, PM_REMOVE))
            list.push_back(m.wParam);
        return list;
    }
    // The condition goes into the SQL text as it stands; the default "1" is true for each row and
    // counts the whole table. If n stays empty, std::stoi throws instead of passing for a count of
    // 0.
    int Rows(const std::wstring& where = L"1") {
        std::wstring n;
        QueryValue(db, {L"select count(*) from T_ColorHistory where " + where, {}}, n, nullptr, false);
        return std::stoi(n);
    }
    // Members are destroyed in reverse order: the owner window, then the database, then the folder
    // that holds its file.
    TempDir dir;
    CSqlite db;
    raii::Window owner;
    CDlgColorSel* picker = nullptr;
    HWND pickerWnd = nullptr;
};

TEST_F(ColorSelTest, CellsLieInsideTheWindowAndPaintTheirColours) {
    CDlgColorSel& p = Open();
    ASSERT_EQ(60u, p.ThemeCells().size());
    ASSERT_EQ(10u, p.StandardCells().size());
    EXPECT_TRUE(p.RecentCells().empty());
    const int y = p.BaseY();
    RECT first = p.ThemeCells()[0].rect;
    EXPECT_EQ(17, first.left);
    EXPECT_EQ(y + 57, first.top);
    EXPECT_EQ(15, first.right - first.left);
    // Ten cells make a row, 22 apart: 17 + 9 * 22 = 215 for the last one. With a width of 15 that
    // leaves a gap of 7.
    EXPECT_EQ(215, p.ThemeCells()[9].rect.left);
    // The first row stands apart, 23 above the second; from there to the third it is 15.
    EXPECT_EQ(y + 80, p.ThemeCells()[10].rect.top);
    EXPECT_EQ(y + 95, p.ThemeCells()[20].rect.top);
    EXPECT_EQ(y + 192, p.StandardCells()[0].rect.top);
    RECT client;
    ::GetClientRect(pickerWnd, &client);
    // The intersection equals the cell just when no part of the cell lies outside the client area.
    for (const auto* list : {&p.ThemeCells(), &p.StandardCells()})
        for (const ColorCell& c : *list) {
            RECT met;
            ::IntersectRect(&met, &c.rect, &client);
            EXPECT_TRUE(::EqualRect(&met, &c.rect)) << c.rect.left << "," << c.rect.top;
        }
    // The rows sit between their labels: the standard row below its label and above the separator.
    RECT standardLabel, separator, themeLabel;
    TToParentRect(&standardLabel, ::GetDlgItem(pickerWnd, CDlgColorSel::kStandardLabel));
    TToParentRect(&separator, ::GetDlgItem(pickerWnd, CDlgColorSel::kSeparator));
    TToParentRect(&themeLabel, ::GetDlgItem(pickerWnd, CDlgColorSel::kThemeLabel));
    EXPECT_LE(themeLabel.bottom, first.top);
    EXPECT_LE(p.ThemeCells()[59].rect.bottom, standardLabel.top);
    EXPECT_LE(standardLabel.bottom, p.StandardCells()[0].rect.top);
    EXPECT_LE(p.StandardCells()[0].rect.bottom, separator.bottom - 1);
    // The picker paints into a surface of its client size, so the pixels don't depend on what the
    // screen shows.
    VantleDc surface(TCreateColorHDC(nullptr, client.right, client.bottom, 0));
    HDC dc = surface.get();
    TPaintRequest request = {client, dc, 0, 0};
    EXPECT_EQ(TPAINT_CLIENT, ::SendMessageW(pickerWnd, TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request)));
    // A client point and the ARGB value expected there. Cell 21 is the second column of the third
    // row: its left edge carries the outline, while one pixel further in its top line already has
    // the fill.
    struct Probe {
        POINT at;
        uint32_t argb;
    } probes[] = {
        {Centre(p.ThemeCells()[0].rect), 0xFF000000},
        {{first.left, first.top}, 0xFFE2E4E7},  // its outline
        {Centre(p.ThemeCells()[3].rect), 0xFF4F81BD},
        {Centre(p.ThemeCells()[21].rect), 0xFFC4BD97},
        {{p.ThemeCells()[21].rect.left + 1, p.ThemeCells()[21].rect.top}, 0xFFC4BD97},  // rows touch, no outline
        {{p.ThemeCells()[21].rect.left, p.ThemeCells()[21].rect.top + 3}, 0xFFE2E4E7},  // the column's outline
        {Centre(p.StandardCells()[1].rect), 0xFFFF0000},
        {Centre(p.StandardCells()[9].rect), 0xFF7030A0},
    };
    for (const Probe& pr : probes) EXPECT_EQ(pr.argb, PixelAt(dc, pr.at.x, pr.at.y)) << pr.at.x << "," << pr.at.y;
}

TEST_F(ColorSelTest, AClickPostsTheColourAndKeepsOneRowPerColour) {
    CDlgColorSel& p = Open();
    Click(p.StandardCells()[1].rect);
    // The value is alpha, red, green, blue: 0xFFFF0000 matches the row with A = 255, R = 255, G =
    // 0, B = 0.
    EXPECT_EQ(std::vector<WPARAM>{0xFFFF0000}, Posted());
    EXPECT_EQ(1, Rows(L"A = 255 and R = 255 and G = 0 and B = 0"));
    Click(p.ThemeCells()[3].rect);
    Click(p.StandardCells()[1].rect);
    // Three clicks on two colours leave two rows; choosing red again moves it instead of adding
    // it.
    EXPECT_EQ(2, Rows());
    ASSERT_EQ(2u, p.RecentCells().size());
    EXPECT_EQ(0xFFFF0000u, p.RecentCells()[0].argb);  // moved to the front
    EXPECT_EQ(p.BaseY() + 7, p.RecentCells()[0].rect.top);
    // Recent cells keep the 22 step of the theme cells: 17 + 22 = 39.
    EXPECT_EQ(39, p.RecentCells()[1].rect.left);
    ::SendMessageW(pickerWnd, WM_MOUSEMOVE, 0, MAKELPARAM(Centre(p.ThemeCells()[5].rect).x, Centre(p.ThemeCells()[5].rect).y));
    RECT hover = p.HoverRect();
    EXPECT_TRUE(::EqualRect(&hover, &p.ThemeCells()[5].rect));
}

TEST_F(ColorSelTest, ElevenColoursKeepTen) {
    CDlgColorSel& p = Open();
    // Ten clicks fill the history. The eleventh colour is still posted, but pushes one out, so
    // there are 11 messages and 10 rows.
    for (int i = 0; i < 10; ++i) Click(p.ThemeCells()[i].rect);
    Click(p.StandardCells()[0].rect);
    EXPECT_EQ(11u, Posted().size());
    EXPECT_EQ(10u, p.RecentCells().size());
    EXPECT_EQ(10, Rows());
    EXPECT_EQ(0xFFC00000u, p.RecentCells()[0].argb);
    // A new picker reads the ten back, newest first.
    ::DestroyWindow(pickerWnd);
    // The first picker is gone with its window, so p must not be used from here on. Open() also
    // replaces the handle that TearDown destroys.
    CDlgColorSel& q = Open();
    ASSERT_EQ(10u, q.RecentCells().size());
    EXPECT_EQ(0xFFC00000u, q.RecentCells()[0].argb);
}

TEST_F(ColorSelTest, NoColourEntryShowsWithItsFlagAndPostsZero) {
    CDlgColorSel& without = Open(false);
    RECT w0;
    ::GetWindowRect(pickerWnd, &w0);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(pickerWnd, CDlgColorSel::kNoColor)));
    ::DestroyWindow(pickerWnd);
    (void)without;
    Open(true);
    RECT w1, b;
    ::GetWindowRect(pickerWnd, &w1);
    HWND button = ::GetDlgItem(pickerWnd, CDlgColorSel::kNoColor);
    // The style bit gives the button's own state; IsWindowVisible would also require a visible
    // parent.
    EXPECT_TRUE(::GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE);
    ::GetWindowRect(button, &b);
    EXPECT_GE(w1.bottom, b.bottom);
    EXPECT_GT(w1.bottom - w1.top, w0.bottom - w0.top);
    ::SendMessageW(pickerWnd, WM_COMMAND, MAKEWPARAM(CDlgColorSel::kNoColor, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // No colour is posted as 0, alpha included, and leaves no row in the history.
    EXPECT_EQ(std::vector<WPARAM>{0}, Posted());
    EXPECT_EQ(0, Rows());
}

TEST_F(ColorSelTest, TheSystemColourDialogChoosesThroughAWatcher) {
    Open();
    // The watcher has to be there before the click, because the modal dialog keeps SendMessageW
    // from returning until it is closed.
    BoxWatcher watcher(IDOK);
    ::SendMessageW(pickerWnd, WM_COMMAND, MAKEWPARAM(CDlgColorSel::kMoreColors, BN_CLICKED), 0);
    watcher.Stop();
    EXPECT_EQ(1u, watcher.Seen().size());
    // The system dialog returns a COLORREF, which has no alpha; the picker makes black opaque,
    // 0xFF000000.
    EXPECT_EQ(std::vector<WPARAM>{0xFF000000}, Posted());
    EXPECT_EQ(1, Rows(L"A = 255 and R = 0 and G = 0 and B = 0"));
    EXPECT_TRUE(::IsWindow(pickerWnd));
}

TEST_F(ColorSelTest, AClosedDatabaseShowsNoBox) {
    // Never opened, so the history can be neither read nor written. The click must still post its
    // colour, and no message box may appear.
    CSqlite closed;
    CDlgColorSel::SetHistoryDb(&closed);
    CDlgColorSel& p = Open();
    MsgBoxSpy spy;
    Click(p.StandardCells()[2].rect);
    spy.Stop();
    EXPECT_TRUE(spy.Seen().empty());
    EXPECT_EQ(std::vector<WPARAM>{0xFFFFC000}, Posted());
}

}  // namespace
