// Window positions stored in T_WndPos and restored from it, on real windows and a copy of the user database.
#include <gtest/gtest.h>

#include <string>

#include "DbNames.h"
#include "Raii.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

// "Static" is a class that Windows registers itself, so the tests need no window class of their
// own. For a popup the parent argument would mean an owner, not a container.
HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    return ::CreateWindowExW(0, L"Static", L"", style, x, y, w, h, parent, nullptr, ::GetModuleHandleW(nullptr),
                             nullptr);
}

// Gives the rectangle in the coordinates the database uses: relative to the parent's client area
// for a child, screen coordinates for a top-level window.
RECT RectOf(HWND wnd) {
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    HWND parent = ::GetParent(wnd);
    // GetParent answers with the owner for an owned popup, so the style is tested as well before
    // anything is converted. The RECT is passed as two points, its top left and bottom right
    // corners.
    if (parent && (::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class WndPosTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests write to a copy, so the source database stays as it is. T_WndPos comes with
        // that copy, which is why no test creates it.
        std::wstring user = CopyShipped(dir, L"UserData.db");
        ASSERT_FALSE(user.empty());
        ASSERT_TRUE(db.Open(user, L""));
        // A bare WS_POPUP window has no border or caption, so its client area is the full 400 by
        // 300. The clipping numbers below depend on that.
        parent.reset(MakeWindow(WS_POPUP, 100, 100, 400, 300));
        ASSERT_TRUE(parent);
    }
    // Returns every row stored under the key, so comparing with a list of one row also proves that
    // no duplicate was added.
    SqlRows Stored(const std::wstring& key) {
        SqlRows rows;
        EXPECT_TRUE(QueryRows(db, {L"select x, y, width, height from T_WndPos where Idt = ?", {key}}, rows, nullptr,
                              false));
        return rows;
    }
    void Store(const std::wstring& key, int x, int y, int w, int h) {
        ASSERT_TRUE(ExecSql(db,
                            {L"insert into T_WndPos (Idt, x, y, width, height) values (?, ?, ?, ?, ?)",
                             {key, std::to_wstring(x), std::to_wstring(y), std::to_wstring(w), std::to_wstring(h)}},
                            nullptr, false));
    }
    // Stands before db so that the connection object is destroyed before the directory.
    TempDir dir;
    CSqlite db;
    raii::Window parent;
};

}  // namespace

TEST_F(WndPosTest, ChildIsStoredInParentClientCoordinatesClipped) {
    // The stored rectangle is the child cut to the client area, 0 to 400 by 0 to 300. A child at x
    // -20 with width 100 ends at 80, so x 0 and width 80 are stored; one at 350 would end at 450,
    // is cut at 400 and keeps a width of 50.
    struct Case {
        RECT place;  // x, y, width, height in the parent's client area
        SqlRow stored;
    } cases[] = {
        {{10, 20, 100, 50}, {L"10", L"20", L"100", L"50"}},
        {{-20, 50, 100, 80}, {L"0", L"50", L"80", L"80"}},
        {{350, 250, 100, 100}, {L"350", L"250", L"50", L"50"}},
        {{-10, -10, 500, 400}, {L"0", L"0", L"400", L"300"}},
        {{-300, 20, 100, 30}, {L"0", L"20", L"0", L"30"}},  // wholly outside: empty, never negative
    };
    for (const Case& c : cases) {
        raii::Window child(MakeWindow(WS_CHILD | WS_VISIBLE, c.place.left, c.place.top, c.place.right, c.place.bottom,
                                      parent.get()));
        ASSERT_TRUE(child);
        // The same key is saved in every turn, so from the second on the existing row has to be
        // replaced, not joined by another.
        ASSERT_TRUE(SaveWndPos(L"Bt_Switch_Set", child.get(), db));
        EXPECT_EQ((SqlRows{c.stored}), Stored(L"Bt_Switch_Set"));
    }
}

TEST_F(WndPosTest, TopLevelWindowIsStoredInScreenCoordinatesAndUpdated) {
    raii::Window wnd(MakeWindow(WS_POPUP, 120, 90, 300, 200));
    ASSERT_TRUE(SaveWndPos(L"ManagerDlg", wnd.get(), db));
    EXPECT_EQ((SqlRows{{L"120", L"90", L"300", L"200"}}), Stored(L"ManagerDlg"));
    ::MoveWindow(wnd.get(), 30, 40, 250, 150, FALSE);
    ASSERT_TRUE(SaveWndPos(L"ManagerDlg", wnd.get(), db));
    EXPECT_EQ((SqlRows{{L"30", L"40", L"250", L"150"}}), Stored(L"ManagerDlg"));
}

TEST_F(WndPosTest, ListStoresEveryPairUpToTheShorterList) {
    raii::Window a(MakeWindow(WS_CHILD, 5, 6, 70, 80, parent.get()));
    raii::Window b(MakeWindow(WS_POPUP, 200, 210, 120, 130));
    // This key already has a row and ManagerDlg gets its value from the same call, so both kinds
    // of target are covered together.
    Store(L"Bt_Switch_Diary", 1, 1, 1, 1);
    // Windows and keys are paired by index. The third key has no window, so it gets no row, and
    // the call still succeeds.
    ASSERT_TRUE(SaveWndPosList(db, {a.get(), b.get()}, {L"Bt_Switch_Diary", L"ManagerDlg", L"extra"}));
    EXPECT_EQ((SqlRows{{L"5", L"6", L"70", L"80"}}), Stored(L"Bt_Switch_Diary"));
    EXPECT_EQ((SqlRows{{L"200", L"210", L"120", L"130"}}), Stored(L"ManagerDlg"));
    EXPECT_TRUE(Stored(L"extra").empty());
    // With no pair to store, the answer is false.
    EXPECT_FALSE(SaveWndPosList(db, {}, {L"x"}));
}

TEST_F(WndPosTest, HandleOfNoWindowKeepsTheStoredPosition) {
    HWND gone = MakeWindow(WS_POPUP, 1, 2, 3, 4);
    ::DestroyWindow(gone);
    Store(L"ManagerDlg", 10, 20, 300, 200);
    EXPECT_FALSE(SaveWndPos(L"ManagerDlg", gone, db));
    EXPECT_FALSE(SaveWndPosList(db, {gone}, {L"ManagerDlg"}));
    raii::Window live(MakeWindow(WS_POPUP, 50, 60, 70, 80));
    // One live window is enough for the list to report success. The dead handle's key is passed
    // over, so its stored row keeps the old numbers.
    EXPECT_TRUE(SaveWndPosList(db, {gone, live.get()}, {L"ManagerDlg", L"Bt_Switch_Set"}));
    EXPECT_EQ((SqlRows{{L"10", L"20", L"300", L"200"}}), Stored(L"ManagerDlg"));
    EXPECT_EQ((SqlRows{{L"50", L"60", L"70", L"80"}}), Stored(L"Bt_Switch_Set"));
}

TEST_F(WndPosTest, LoadMovesChildAndLeavesWindowForAbsentKey) {
    raii::Window child(MakeWindow(WS_CHILD, 1, 2, 3, 4, parent.get()));
    // Without a row the call answers false and leaves the window where it was, so a caller can
    // keep its default placement.
    EXPECT_FALSE(LoadWndPos(db, child.get(), L"absent"));
    RECT rc = RectOf(child.get());
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(4, rc.bottom - rc.top);

    Store(L"Bt_Switch_Set", 15, 25, 60, 70);
    ASSERT_TRUE(LoadWndPos(db, child.get(), L"Bt_Switch_Set"));
    rc = RectOf(child.get());
    EXPECT_EQ(15, rc.left);
    EXPECT_EQ(25, rc.top);
    EXPECT_EQ(60, rc.right - rc.left);
    EXPECT_EQ(70, rc.bottom - rc.top);
}

TEST_F(WndPosTest, SavedThenLoadedRoundTrips) {
    raii::Window child(MakeWindow(WS_CHILD, 33, 44, 55, 66, parent.get()));
    ASSERT_TRUE(SaveWndPos(L"k", child.get(), db));
    ::MoveWindow(child.get(), 0, 0, 1, 1, FALSE);
    ASSERT_TRUE(LoadWndPos(db, child.get(), L"k"));
    RECT rc = RectOf(child.get());
    EXPECT_EQ(33, rc.left);
    EXPECT_EQ(44, rc.top);
    // The edges follow from place plus size: 33 + 55 = 88 and 44 + 66 = 110.
    EXPECT_EQ(88, rc.right);
    EXPECT_EQ(110, rc.bottom);
}

// A top-level window comes back on a screen and with a usable size, whatever the stored row says.
TEST_F(WndPosTest, TopLevelWindowNeverLandsOffScreenOrAtZeroSize) {
    // A size that is zero, negative or not a number is replaced by the window's own 250 by 150,
    // while a usable place next to it is kept. A place that shows nowhere is moved, and a size
    // beyond the screen is cut to the work area.
    struct Case {
        const wchar_t* name;
        int x, y, w, h;
        bool keepsPlace;  // the stored place is visible and kept as it stands
        int expectW, expectH;
    } cases[] = {
        {L"visible", 40, 50, 320, 240, true, 320, 240},
        {L"partly visible", -100, -50, 320, 240, true, 320, 240},
        {L"far left above", -5000, -5000, 320, 240, false, 320, 240},
        {L"far right below", 90000, 90000, 320, 240, false, 320, 240},
        {L"zero size", 40, 50, 0, 0, true, 250, 150},
        {L"negative size", 40, 50, -30, -20, true, 250, 150},
        {L"text", 40, 50, 0, 0, true, 250, 150},
        {L"huge", 2147483000, 2147483000, 2147483000, 2147483000, false, -1, -1},  // -1: the work area's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raii::Window wnd(MakeWindow(WS_POPUP, 10, 10, 250, 150));
        // Store inserts plain rows, so the table is emptied first; otherwise the row of the
        // previous turn would remain under the same key.
        ASSERT_TRUE(ExecSql(db, {L"delete from T_WndPos", {}}, nullptr, false));
        if (std::wstring(c.name) == L"text") {
            ASSERT_TRUE(ExecSql(db, {L"insert into T_WndPos (Idt, x, y, width, height) values ('M', '40', '50', 'wide', '')", {}},
                                nullptr, false));
        } else {
            Store(L"M", c.x, c.y, c.w, c.h);
        }
        ASSERT_TRUE(LoadWndPos(db, wnd.get(), L"M"));
        RECT rc = {};
        ::GetWindowRect(wnd.get(), &rc);
        // The origin lies on the primary monitor, whose work area (the screen without the taskbar)
        // gives the size expected for the "huge" case.
        MONITORINFO primary = {};
        // GetMonitorInfo fails unless the size field is filled in beforehand.
        primary.cbSize = sizeof(primary);
        ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
        EXPECT_EQ(c.expectW < 0 ? primary.rcWork.right - primary.rcWork.left : c.expectW, rc.right - rc.left);
        EXPECT_EQ(c.expectH < 0 ? primary.rcWork.bottom - primary.rcWork.top : c.expectH, rc.bottom - rc.top);
        EXPECT_NE(nullptr, ::MonitorFromRect(&rc, MONITOR_DEFAULTTONULL));
        if (c.keepsPlace) {
            EXPECT_EQ(c.x, rc.left);
            EXPECT_EQ(c.y, rc.top);
        } else {
            MONITORINFO mi = {};
            mi.cbSize = sizeof(mi);
            ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromRect(&rc, MONITOR_DEFAULTTONULL), &mi));
            RECT inside = {};
            EXPECT_TRUE(::IntersectRect(&inside, &rc, &mi.rcWork));
            // The intersection equals the rectangle itself just when no part of it sticks out of
            // the work area. This is stricter than for kept places, which may be partly hidden.
            EXPECT_TRUE(::EqualRect(&inside, &rc)) << "wholly inside the work area";
        }
    }
}
