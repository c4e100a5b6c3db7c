// The hidden main window on a real window of the test process: the tray record and message table, the
// tray menus and their commands, the reset of the window positions, the daily and manual update checks
// against a loopback feed, "SkipVer", the download and the start of a verified installer.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDlgUpdate.h"
#include "CWndMain.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CursorLock.h"
#include "DbNames.h"
#include "Download.h"
#include "FakeMsgBox.h"
#include "MessagePump.h"
#include "PenwellApp.h"
#include "SqlFunctions.h"
#include "TrayMenus.h"
#include "UpdateFixture.h"
#include "Pixels.h"
#include "TSub.h"
#include "VantleApi.h"
#include "VantleDc.h"

namespace {

// One captured tray call. The record is copied whole, so a test can read its fields after the
// caller's own structure has gone.
struct TrayCallRecord {
    DWORD message;
    NOTIFYICONDATAW record;
};
// The hooks below are plain functions and carry no pointer to the fixture, so what they note lives
// at namespace scope. SetUp resets all three; otherwise the counts of one test would run on into
// the next.
std::vector<TrayCallRecord> g_tray;
std::vector<std::wstring> g_pages;
std::wstring g_marker;

// Reports success without touching the shell, so the main window goes on as if its icon were in
// the tray.
BOOL RecordTray(DWORD message, NOTIFYICONDATAW* record) {
    g_tray.push_back({message, *record});
    return TRUE;
}
bool RecordPage(const std::wstring& url, HWND) {
    g_pages.push_back(url);
    return true;
}
// Runs nothing: it writes the path it was asked to start into g_marker. The existence of that file
// is what Started() checks.
bool MarkerLauncher(const std::wstring& path, HWND) {
    const std::string text(path.begin(), path.end());
    return WriteWholeFile(g_marker, text.data(), text.size());
}

// Long enough for posted messages and the menus' own posts to settle.
constexpr DWORD kSettle = 60;

// Collects the visible top-level windows of this thread whose library object is a T. A dialog that
// was merely hidden counts as closed here.
template <class T>
std::vector<T*> Windows() {
    std::vector<T*> found;
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND wnd, LPARAM param) {
        // A window without a library object yields null, and dynamic_cast passes null through, so
        // foreign windows drop out. The vector travels in the LPARAM because a lambda used as a
        // Windows callback cannot capture.
        if (auto* object = dynamic_cast<T*>(classlib::Window::FromHandle(wnd)))
            if (::IsWindowVisible(wnd)) reinterpret_cast<std::vector<T*>*>(param)->push_back(object);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The table name is joined into the statement because SQL parameters bind values, not names. An
// empty result converts to 0, so a caller that expects 0 should first have seen a non-zero count.
int CountRows(const wchar_t* table) {
    std::wstring value;
    QueryValue(GetUserDataDb(), {std::wstring(L"select count(*) from ") + table, {}}, value, nullptr, false);
    return _wtoi(value.c_str());
}

class MainWindowTest : public ::testing::Test {
protected:
    // The data folder comes first because the user database is expected to be open right after it.
    // The hooks must be in place before any main window exists, since creating one already adds
    // the tray icon.
    void SetUp() override {
        ASSERT_TRUE(ConfSetDBDir(folders_.data));
        ASSERT_TRUE(GetUserDataDb().IsOpen());
        TRegisterClass(L"WndPenwell", ::GetModuleHandleW(nullptr), ::DefWindowProcW);
        g_tray.clear();
        g_pages.clear();
        g_marker = marker_.File(L"started.txt");
        CWndMain::SetTrayCallForTest(&RecordTray);
        SetWebPageOpenerForTest(&RecordPage);
        SetInstallerLauncherForTest(&MarkerLauncher);
    }
    // The window goes first, while RecordTray is still installed, so its NIM_DELETE lands in the
    // recorder. The pump then drains what was posted before the hooks are withdrawn, and the
    // database closes last.
    void TearDown() override {
        main_.reset();
        Pump(kSettle);
        CWndMain::SetTrayCallForTest(nullptr);
        SetWebPageOpenerForTest(nullptr);
        SetInstallerLauncherForTest(nullptr);
        g_UserDataDb.Close();
    }

    // The main window; with dailyCheck false today is recorded first, so that none starts.
    HWND Make(bool dailyCheck = false) {
        if (!dailyCheck) ConfSetUpdateDate();
        // The argument is built before reset() destroys the old object, so for a moment two would
        // exist. Tests that restart the window therefore call main_.reset() beforehand.
        main_.reset(new CWndMain);
        // A null handle tells the caller that creation failed, hence the ASSERT_TRUE around Make()
        // in the tests.
        if (!main_->CreateWindowed(::GetModuleHandleW(nullptr))) return nullptr;
        return main_->Handle();
    }
    // A feed server: "/update_diary.xml" answers `feed` (with "$" replaced by the server's address),
    // "/notes.rtf" some notes, "/setup.exe" the installer bytes.
    void Serve(const std::string& feed, LoopbackHttpServer::Response installer = {}, int feedDelayMs = 0) {
        server_.reset(new LoopbackHttpServer([this, feed, installer, feedDelayMs](const std::string& path) {
            if (path == "/update_diary.xml") {
                std::string text = feed;
                // Starts over from the beginning after each replacement and ends when no "$" is
                // left, which relies on base_ holding none. With both links of Offer() it runs
                // twice.
                for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, base_);
                LoopbackHttpServer::Response r = LoopbackHttpServer::Ok(text);
                // The delay applies to the feed alone; the installer's response carries its own. A
                // value of -1 keeps the feed from answering at all.
                r.delayMs = feedDelayMs;
                return r;
            }
            if (path == "/notes.rtf") return LoopbackHttpServer::Ok("{\\rtf1 Penwell 1.2}");
            if (path == "/setup.exe") return installer;
            return LoopbackHttpServer::NotFound();
        }));
        // The port is known once the server exists, so base_ is filled afterwards and the handler
        // reads it through "this" when a request comes. The feed address is published last, so no
        // update check can ask before base_ is set.
        base_ = Narrow(server_->Url(L""));
        SetUpdateFeedAddressForTest(server_->Url(L"/update_diary.xml"));
    }
    // v4 is the last part of the offered version 1.2.0.v4. The tests use the same number for the
    // skipped version: Offer(8) is the version stored as "8".
    static std::string Offer(int v4) { return FeedXml(VersionXml(1, 2, 0, v4), "$/notes.rtf", "$/setup.exe"); }
    static std::string Current() { return FeedXml(VersionXml(1, 1, 1, 66), "$/notes.rtf", "$/setup.exe"); }
    // Waits by pumping, because the result of a check reaches the main window as a posted message;
    // a plain sleep would leave it in the queue. False means that ten seconds were not enough.
    bool WaitCheckEnd() { return PumpUntil([this] { return !main_->CheckRunning(); }, 10000); }
    // Sent rather than posted, so the handler has returned before the next line of a test looks at
    // its effects.
    void Command(UINT id) { ::SendMessageW(main_->Handle(), WM_COMMAND, id, 0); }
    bool Started() const { return FileExists(g_marker); }
    // Returns null when no menu is visible and also when there are several, so one ASSERT_TRUE in
    // the caller covers both.
    CDlgTrayMenu* OpenTrayMenu() {
        ::SendMessageW(main_->Handle(), WM_PENWELL_TRAYNOTIFY, 0, WM_RBUTTONUP);
        Pump(kSettle);
        auto menus = Windows<CDlgTrayMenu>();
        return menus.size() == 1 ? menus[0] : nullptr;
    }

    ShellFolders folders_;
    UpdateSettings settings_;
    TempDir marker_;
    FakeMsgBox boxes_;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::string base_;
    // Declared last and so destroyed first, ahead of the server, the message box fake and the
    // folders that the window works with.
    std::unique_ptr<CWndMain> main_;
};

TEST_F(MainWindowTest, TheTrayRecordIsTheSystemsFullRecordAndComesBack) {
    HWND main = Make();
    ASSERT_TRUE(main);
    wchar_t cls[32] = {}, title[32] = {};
    ::GetClassNameW(main, cls, 32);
    ::GetWindowTextW(main, title, 32);
    EXPECT_STREQ(L"WndPenwell", cls);
    EXPECT_STREQ(L"Orvane", title);
    RECT place = {};
    ::GetWindowRect(main, &place);
    // Right and bottom are exclusive, so this rectangle covers the single pixel at (-1, -1).
    EXPECT_EQ((std::vector<LONG>{-1, -1, 0, 0}), (std::vector<LONG>{place.left, place.top, place.right, place.bottom}))
        << "the main window is not one pixel off screen";
    EXPECT_FALSE(main_->CheckRunning());
    ASSERT_EQ(1u, g_tray.size());
    const NOTIFYICONDATAW& r = g_tray[0].record;
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), g_tray[0].message);
    EXPECT_EQ(sizeof(NOTIFYICONDATAW), r.cbSize);
    EXPECT_EQ(main, r.hWnd);
    EXPECT_EQ(0u, r.uID);
    // NIF_MESSAGE (1), NIF_ICON (2) and NIF_TIP (4) together: the callback message, the icon and
    // the tip are all valid.
    EXPECT_EQ(7u, r.uFlags);
    EXPECT_EQ(11006u, r.uCallbackMessage);
    EXPECT_TRUE(r.hIcon);
    EXPECT_STREQ(L"Penwell...", r.szTip);
    // The shell restarted: the icon is added again.
    EXPECT_EQ(::RegisterWindowMessageW(L"TaskbarCreated"), main_->TaskbarCreatedMessage());
    ::SendMessageW(main, main_->TaskbarCreatedMessage(), 0, 0);
    ASSERT_EQ(2u, g_tray.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), g_tray[1].message);
    // The timer: the icon's place cannot be found here, so it is added again and the window hides.
    ::ShowWindow(main, SW_SHOWNOACTIVATE);
    ::SendMessageW(main, WM_TIMER, CWndMain::kTrayTimer, 0);
    EXPECT_EQ(3u, g_tray.size());
    EXPECT_FALSE(::IsWindowVisible(main));
    main_.reset();
    ASSERT_EQ(4u, g_tray.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), g_tray[3].message);
    // The shell finds an icon by its window and id, so the removal has to name the same window as
    // the record that added it.
    EXPECT_EQ(main, g_tray[3].record.hWnd);
}

TEST_F(MainWindowTest, OnlyRightButtonUpOpensTheMenuFullyOnScreen) {
    // The test moves the real cursor and judges the menu by it, so it has to hold the lock before
    // the first SetCursorPos.
    CursorLock lock;
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(Make());
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    // The middle of the screen, its four corners and a point near the bottom edge. At a corner a
    // menu placed freely would run over two edges at once.
    const POINT places[] = {{w / 2, h / 2}, {w - 1, h - 1}, {0, h - 1}, {w - 1, 0}, {0, 0}, {w / 2, h - 2}};
    for (const POINT& p : places) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        ::SetCursorPos(p.x, p.y);
        for (UINT other : {WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_MBUTTONUP}) {
            ::SendMessageW(main_->Handle(), WM_PENWELL_TRAYNOTIFY, 0, other);
            // A menu opened through a posted message would not be there yet; without the pump the
            // check for none would prove nothing.
            Pump(20);
            EXPECT_TRUE(Windows<CDlgTrayMenu>().empty()) << other;
        }
        CDlgTrayMenu* menu = OpenTrayMenu();
        ASSERT_TRUE(menu);
        HWND wnd = menu->Handle();
        RECT r;
        ::GetWindowRect(wnd, &r);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, w);
        EXPECT_LE(r.bottom, h);
        // An empty window would pass the four bounds above, so a minimum width is asked for too.
        EXPECT_GT(r.right - r.left, 50);
        // Checked in the middle alone, because near an edge the menu must shift to stay on screen.
        // With a 1920 x 1080 screen the cursor is at (960, 540): the menu's bottom must lie
        // between 500 and 540 and its centre between x = 950 and 970.
        if (p.x == w / 2 && p.y == h / 2) {
            // The icon's place is unknown here: centred over the cursor, directly above it.
            EXPECT_LE(r.bottom, p.y);
            EXPECT_GE(r.bottom, p.y - 40);
            EXPECT_LE(std::abs((r.left + r.right) / 2 - p.x), 10);
        }
        EXPECT_TRUE(::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        for (int id : {CDlgTrayMenu::kManage, CDlgTrayMenu::kAbout, CDlgTrayMenu::kExit}) EXPECT_TRUE(::GetDlgItem(wnd, id));
        ::SendMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
        Pump(kSettle);
        // The menu must be gone before the next place is tried, since OpenTrayMenu() accepts
        // exactly one.
        EXPECT_FALSE(::IsWindow(wnd));
    }
}

TEST_F(MainWindowTest, ExitEndsTheLoopAndRemovesTheIcon) {
    // This test builds the whole application instead of calling Make(), so it records today's date
    // itself to keep the daily check from starting.
    ConfSetUpdateDate();
    CPenwellApp app;
    ASSERT_TRUE(app.CreateMainWindow());
    HWND main = app.MainWindowHandle();
    ::SendMessageW(main, WM_PENWELL_TRAYNOTIFY, 0, WM_RBUTTONUP);
    Pump(kSettle);
    auto menus = Windows<CDlgTrayMenu>();
    ASSERT_EQ(1u, menus.size());
    HWND menu = menus[0]->Handle();
    HWND exit = ::GetDlgItem(menu, CDlgTrayMenu::kExit);
    ::SendMessageW(menu, WM_COMMAND, MAKEWPARAM(CDlgTrayMenu::kExit, BN_CLICKED), reinterpret_cast<LPARAM>(exit));
    // The exit command was handled before the loop began, so the request to quit must already be
    // waiting in the queue. If the command stopped leading to a quit, this call would not return.
    EXPECT_EQ(0, app.RunMessageLoop(main, nullptr));
    EXPECT_FALSE(::IsWindow(menu));
    ASSERT_FALSE(g_tray.empty());
    // Leaving the loop does not yet remove the icon: the last tray call is still an add, and the
    // delete follows in StopProgram().
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), g_tray.back().message);
    app.StopProgram();
    EXPECT_FALSE(::IsWindow(main));
    ASSERT_FALSE(g_tray.empty());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), g_tray.back().message);
}

TEST_F(MainWindowTest, AboutEntriesCloseTheMenusAndOpenTheMakersPages) {
    ASSERT_TRUE(Make());
    const struct { int id; std::wstring page; } cases[] = {{ID_APP_HOMEPAGE, HomePageAddress()},
                                                           {ID_APP_FEEDBACK, FeedbackPageAddress()}};
    for (const auto& c : cases) {
        g_pages.clear();
        CDlgTrayMenu* menu = OpenTrayMenu();
        ASSERT_TRUE(menu);
        HWND menuWnd = menu->Handle();
        CDlgAbout& about = menu->About();
        ::SendMessageW(::GetDlgItem(menuWnd, CDlgTrayMenu::kAbout), WM_MOUSEHOVER, 0, 0);
        Pump(kSettle);
        ASSERT_TRUE(about.Handle());
        // The handle is kept because the command below may end both windows. From then on the test
        // goes by handles, which IsWindow() accepts even after destruction.
        HWND aboutWnd = about.Handle();
        EXPECT_TRUE(::IsWindowVisible(aboutWnd));
        for (int id : {1000, 1001, 1004, 1003, 1049}) EXPECT_TRUE(::GetDlgItem(aboutWnd, id)) << id;
        ::SendMessageW(aboutWnd, WM_COMMAND, c.id, 0);
        Pump(150);
        ASSERT_EQ(1u, g_pages.size()) << c.id;
        EXPECT_EQ(c.page, g_pages[0]);
        // Either outcome counts as closed: the window is destroyed, or it still exists but is
        // hidden.
        EXPECT_FALSE(::IsWindow(aboutWnd) && ::IsWindowVisible(aboutWnd));
        if (c.id == ID_APP_HOMEPAGE) EXPECT_FALSE(::IsWindow(menuWnd));
        // The menu is required to close for the home page entry alone. If it is still open after
        // the other one it is dismissed here, or the next OpenTrayMenu() would find two.
        if (::IsWindow(menuWnd)) ::SendMessageW(menuWnd, WM_COMMAND, IDCANCEL, 0);
        Pump(kSettle);
    }
    // "管理..." closes the menu and leaves the command to the main window.
    CDlgTrayMenu* menu = OpenTrayMenu();
    ASSERT_TRUE(menu);
    HWND menuWnd = menu->Handle();
    ::SendMessageW(menuWnd, WM_COMMAND, CDlgTrayMenu::kManage, 0);
    Pump(150);
    EXPECT_FALSE(::IsWindow(menuWnd));
}

TEST_F(MainWindowTest, ResetLayoutEmptiesTheUserDatabasesWindowPositions) {
    ASSERT_TRUE(Make());
    for (const wchar_t* key : {L"dlg_manage", L"dlg_find", L"dlg_label"})
        ASSERT_TRUE(ExecSql(GetUserDataDb(), {L"insert into T_WndPos (Idt, x, y, width, height) values (?, 1, 2, 3, 4)", {key}},
                            nullptr, false));
    // Proves that the rows are there, so that the 0 after the command means they were deleted.
    ASSERT_EQ(3, CountRows(db::kWndPos));
    Command(ID_APP_RESETLAYOUT);
    EXPECT_EQ(0, CountRows(db::kWndPos));
    ASSERT_EQ(1u, boxes_.Calls().size());
    EXPECT_EQ(L"重置完成！", boxes_.Calls()[0].text);
    EXPECT_EQ(L"Penwell", boxes_.Calls()[0].caption);
    EXPECT_EQ(nullptr, boxes_.Calls()[0].owner);
    // MB_ICONINFORMATION with the plain OK button.
    EXPECT_EQ(0x40u, boxes_.Calls()[0].flags);
    // A failing statement shows the database's message and no success.
    ASSERT_TRUE(ExecSql(GetUserDataDb(), {L"drop table T_WndPos", {}}, nullptr, false));
    Command(ID_APP_RESETLAYOUT);
    ASSERT_EQ(2u, boxes_.Calls().size());
    EXPECT_EQ(1, boxes_.Count(L"重置完成！"));
    EXPECT_EQ(L"数据库语句执行失败！", boxes_.Calls()[1].text);
}

TEST_F(MainWindowTest, TheDailyCheckAsksTheFeedOnceADay) {
    Serve(Current());
    // Today is not recorded here, so creating the window is itself what starts the check.
    ASSERT_TRUE(Make(true));
    EXPECT_TRUE(main_->AutomaticCheck());
    ASSERT_TRUE(WaitCheckEnd());
    EXPECT_EQ(1, server_->Requests("/update_diary.xml"));
    SYSTEMTIME stored = {}, today = {};
    ::GetLocalTime(&today);
    ASSERT_TRUE(ConfGetUpdateDate(&stored));
    EXPECT_EQ(today.wDay, stored.wDay);
    main_.reset();
    // The same day again: no check.
    main_.reset(new CWndMain);
    ASSERT_TRUE(main_->CreateWindowed(::GetModuleHandleW(nullptr)));
    EXPECT_FALSE(main_->CheckRunning());
    // Gives a check that was started wrongly the time to reach the server before the requests are
    // counted.
    Pump(300);
    EXPECT_EQ(1, server_->Requests("/update_diary.xml"));
    main_.reset();
    // Another stored day, or none that can be read: checked again.
    for (const char* day : {"2001-02-03", "not a day"}) {
        std::string conf;
        // Read afresh in each round, because the check before it has stored today's date again.
        // The edit happens while no main window exists, so the next one starts from the changed
        // file.
        ASSERT_TRUE(ReadWholeFile(folders_.ProgramFile(L"conf.xml"), conf));
        const size_t at = conf.find("<UpdateDate>");
        ASSERT_NE(std::string::npos, at);
        // 12 is the length of "<UpdateDate>", so "from" is the first character of the stored date
        // and the text up to the closing tag is replaced.
        const size_t from = at + 12, to = conf.find("</UpdateDate>", from);
        conf.replace(from, to - from, day);
        ASSERT_TRUE(WriteWholeFile(folders_.ProgramFile(L"conf.xml"), conf.data(), conf.size()));
        main_.reset(new CWndMain);
        ASSERT_TRUE(main_->CreateWindowed(::GetModuleHandleW(nullptr)));
        ASSERT_TRUE(WaitCheckEnd());
        main_.reset();
    }
    // One request from the first start, none from the second on the same day, and one for each of
    // the two replaced dates.
    EXPECT_EQ(3, server_->Requests("/update_diary.xml"));
    EXPECT_TRUE(boxes_.Calls().empty());  // automatic checks report nothing of this
}

TEST_F(MainWindowTest, ManualChecksReportUnreachableFeedsAndUpToDate) {
    const struct { bool reachable; const wchar_t* message; } cases[] = {
        {false, L"无法连接的服务器！"}, {true, L"当前已是最新版本！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.message));
        Serve(c.reachable ? Current() : std::string());
        // Serve() sets the feed address itself, so the override has to come after it.
        if (!c.reachable) SetUpdateFeedAddressForTest(server_->Url(L"/missing_feed.xml"));  // 404
        // Automatic: silent.
        ASSERT_TRUE(Make(true));
        ASSERT_TRUE(WaitCheckEnd());
        EXPECT_TRUE(boxes_.Calls().empty());
        // Manual: told.
        Command(ID_APP_CHECKUPDATE);
        EXPECT_FALSE(main_->AutomaticCheck());
        ASSERT_TRUE(WaitCheckEnd());
        ASSERT_EQ(1u, boxes_.Calls().size());
        EXPECT_EQ(c.message, boxes_.Calls()[0].text);
        EXPECT_EQ(L"Penwell", boxes_.Calls()[0].caption);
        EXPECT_EQ(::GetDesktopWindow(), boxes_.Calls()[0].owner);
        EXPECT_EQ(0x40u, boxes_.Calls()[0].flags);
        main_.reset();
        // Both cases expect exactly one box, so the first must not leave its own behind.
        boxes_.Clear();
    }
    // A refused port is unreachable too.
    int port;
    {
        // Borrows a port number: the server is destroyed at the end of this block, after which
        // nothing listens there and a connection is refused.
        LoopbackHttpServer closed([](const std::string&) { return LoopbackHttpServer::NotFound(); });
        port = closed.Port();
    }
    SetUpdateFeedAddressForTest(L"http://127.0.0.1:" + std::to_wstring(port) + L"/update_diary.xml");
    // From here this inner fake receives the boxes, which is why the count below is taken from it
    // and not from boxes_.
    FakeMsgBox boxes;
    ASSERT_TRUE(Make());
    Command(ID_APP_CHECKUPDATE);
    ASSERT_TRUE(WaitCheckEnd());
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_EQ(L"无法连接的服务器！", boxes.Calls()[0].text);
}

TEST_F(MainWindowTest, AManualCheckDuringTheDailyOneStartsNoSecondAndIsReportedAsManual) {
    // The 700 ms delay keeps the daily check under way while the manual command arrives; with a
    // quick answer the two would not overlap.
    Serve(Current(), {}, 700);
    ASSERT_TRUE(Make(true));
    ASSERT_TRUE(main_->CheckRunning());
    Command(ID_APP_CHECKUPDATE);
    ASSERT_TRUE(WaitCheckEnd());
    // A second check queued behind the first would show up in this time, as another request or
    // another box.
    Pump(300);
    EXPECT_EQ(1, server_->Requests("/update_diary.xml"));
    ASSERT_EQ(1u, boxes_.Calls().size());
    EXPECT_EQ(L"当前已是最新版本！", boxes_.Calls()[0].text);
}

TEST_F(MainWindowTest, SkipVerSilencesAutomaticChecksOfThatVersionOnly) {
    ASSERT_TRUE(Make());
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kSkipVer, L"7", nullptr));
    // Delivers a finished automatic check without any network. The UpdateInfo is allocated here
    // and handed over with the message, so the test neither keeps nor deletes it.
    auto post = [this](int version) {
        auto* info = new UpdateInfo{L"https://x/setup.exe", UpdateFolder() + L"content.rtf", UpdateFolder() + L"s.exe", version};
        ::PostMessageW(main_->Handle(), WM_PENWELL_UPDATERESULT, 0, reinterpret_cast<LPARAM>(info));
        Pump(kSettle);
    };
    post(7);
    EXPECT_TRUE(boxes_.Calls().empty());
    // Answers are queued before the box appears, because the handler asks for one as soon as it
    // runs.
    boxes_.Answer({kMsgBoxResultSkip});
    post(8);
    ASSERT_EQ(1u, boxes_.Calls().size());
    const FakeMsgBox::Call& box = boxes_.Calls()[0];
    EXPECT_EQ(UpdateFolder() + L"content.rtf", box.text);
    EXPECT_TRUE(box.measureRtf);
    EXPECT_EQ(0x28u, box.flags);
    EXPECT_EQ(::GetDesktopWindow(), box.owner);
    // A single version is remembered, so 8 replaces 7. The course is: 7 stored, 7 offered
    // silently, 8 offered with a box, skip pressed, 8 stored, 8 offered silently.
    EXPECT_EQ(L"8", SysConfGet(GetUserDataDb(), db::key::kSkipVer, nullptr));
    post(8);
    EXPECT_EQ(1u, boxes_.Calls().size());
    // A manual check shows a skipped version; "否" downloads nothing.
    Serve(Offer(8));
    boxes_.Answer({kMsgBoxResultNo});
    Command(ID_APP_CHECKUPDATE);
    ASSERT_TRUE(WaitCheckEnd());
    // Once the check has ended, the box is answered and a download started in spite of "no" would
    // have time to ask for the installer.
    Pump(200);
    ASSERT_EQ(2u, boxes_.Calls().size());
    EXPECT_EQ(UpdateFolder() + L"content.rtf", boxes_.Calls()[1].text);
    EXPECT_EQ(0, server_->Requests("/setup.exe"));
    EXPECT_EQ(L"8", SysConfGet(GetUserDataDb(), db::key::kSkipVer, nullptr));
}

// "是": the installer is fetched in the download dialog and started only when the pinned certificate signed it.
TEST_F(MainWindowTest, OnlyAnInstallerSignedByThePinnedCertificateIsStarted) {
    const struct { const wchar_t* name; bool withLength; bool starts; } cases[] = {
        {L"signed", true, true}, {L"signed", false, true}, {L"other", true, false},
        {L"tampered", true, false}, {L"unsigned", true, false}};
    ASSERT_TRUE(Make());
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name) + (c.withLength ? "" : " without length"));
        ::DeleteFileW(g_marker.c_str());
        FakeMsgBox boxes;
        // The first answer accepts the offer. The second is for the signature message and stays
        // unused when the installer is started.
        boxes.Answer({kMsgBoxResultYes, kMsgBoxResultOk});
        LoopbackHttpServer::Response installer = LoopbackHttpServer::Ok(InstallerBytes(c.name));
        installer.withLength = c.withLength;
        Serve(Offer(9), installer);
        Command(ID_APP_CHECKUPDATE);
        // Ends on either outcome: the marker for an accepted installer, or a second box for a
        // refused one.
        ASSERT_TRUE(PumpUntil([&] { return Started() || boxes.Calls().size() >= 2; }, 20000));
        // Leaves room for the wrong outcome to follow the right one, such as a start after the
        // refusal or a box after the start.
        Pump(100);
        EXPECT_EQ(c.starts, Started());
        EXPECT_EQ(1, server_->Requests("/setup.exe"));
        EXPECT_EQ(0, boxes.Count(L"下载文件错误！"));
        // The offer is one box; a refusal adds the signature message as the second.
        ASSERT_EQ(c.starts ? 1u : 2u, boxes.Calls().size());
        if (!c.starts) EXPECT_NE(std::wstring::npos, boxes.Calls()[1].text.find(L"数字签名"));
        EXPECT_TRUE(Windows<CDlgUpdate>().empty());
    }
}

TEST_F(MainWindowTest, AMissingInstallerGivesOneMessageAndStartsNothing) {
    ASSERT_TRUE(Make());
    boxes_.Answer({kMsgBoxResultYes, kMsgBoxResultOk});
    Serve(Offer(9), LoopbackHttpServer::NotFound());
    Command(ID_APP_CHECKUPDATE);
    ASSERT_TRUE(PumpUntil([&] { return boxes_.Calls().size() >= 2; }, 20000));
    // The second box can be recorded while the download dialog is still closing, so its end is
    // awaited separately. The pump after it would reveal a repeated message.
    ASSERT_TRUE(PumpUntil([&] { return Windows<CDlgUpdate>().empty(); }, 10000));
    Pump(300);
    ASSERT_EQ(2u, boxes_.Calls().size());
    EXPECT_EQ(1, boxes_.Count(L"下载文件错误！"));
    EXPECT_EQ(0x40u, boxes_.Calls()[1].flags);
    EXPECT_FALSE(Started());
}

TEST_F(MainWindowTest, QuittingDuringASlowFeedEndsWithinSeconds) {
    Serve(Current(), {}, -1);  // the feed never answers
    ASSERT_TRUE(Make(true));
    // Waits until the request has reached the server, so that the window is closed while the check
    // is really waiting for a reply and not before it has connected.
    ASSERT_TRUE(PumpUntil([&] { return server_->Requests("/update_diary.xml") == 1; }, 10000));
    ASSERT_TRUE(main_->CheckRunning());
    // As after the first timer tick: a visible window's end would cost this display's own time.
    ::ShowWindow(main_->Handle(), SW_HIDE);
    const auto start = std::chrono::steady_clock::now();
    // Destroying the window has to break off the pending request. Waiting for the reply would
    // block here for good, since the feed does not answer.
    main_.reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 3000);
    // The last tray call must be the removal. The test for an empty list comes first because
    // back() needs at least one element.
    EXPECT_FALSE(g_tray.empty() || g_tray.back().message != static_cast<DWORD>(NIM_DELETE));
}

TEST_F(MainWindowTest, TheFaqListOpensOnlyWebAddressesOfItsRows) {
    const struct { const wchar_t* idt; const wchar_t* disp; const wchar_t* url; } rows[] = {
        {L"q1", L"如何备份日记？", L"https://www.penwell-diary.cn/faq/1"},
        {L"q2", L"忘记密码怎么办？", L"file:///C:/Windows/System32/cmd.exe"},
        {L"q3", L"如何换模板？", L"calc.exe"},
        {L"q4", L"如何导出？", L"http://www.penwell-diary.cn/faq/4"},
    };
    for (const auto& r : rows)
        ASSERT_TRUE(ExecSql(GetUserDataDb(), {L"insert into T_HelpS (Idt, Disp, Url) values (?, ?, ?)", {r.idt, r.disp, r.url}},
                            nullptr, false));
    // The rows must be in the table before the dialog is created, since it is checked right
    // afterwards. It needs no main window, just the fixture's database and page hook.
    CDlgHelp help;
    ASSERT_TRUE(help.CreateModeless());
    EXPECT_EQ(4, help.View().GetItemCount());
    // All four questions are listed, but an address is kept just for the two with http or https.
    EXPECT_EQ(2u, help.Addresses().size());
    const struct { const wchar_t* idt; const wchar_t* opened; } choices[] = {
        {L"q1", L"https://www.penwell-diary.cn/faq/1"}, {L"q2", nullptr}, {L"q3", nullptr},
        {L"q4", L"http://www.penwell-diary.cn/faq/4"}};
    for (const auto& c : choices) {
        g_pages.clear();
        help.View().SelectByName(c.idt, true);
        ::SendMessageW(help.Handle(), WM_PENWELL_ITEMCHOSEN, reinterpret_cast<WPARAM>(help.View().Handle()), 0);
        if (c.opened) {
            ASSERT_EQ(1u, g_pages.size()) << Narrow(c.idt);
            EXPECT_EQ(c.opened, g_pages[0]);
        } else {
            EXPECT_TRUE(g_pages.empty()) << Narrow(c.idt);
        }
        // Clears the selection so that the next choice is the sole selected row.
        help.View().SelectByName(c.idt, false);
    }
}

TEST_F(MainWindowTest, TheDownloadDialogShowsAmountsAndReturnDoesNotEndIt) {
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Ok(std::string(3000, 'x'));
    // Holds the reply back long enough to see the first text, send progress by hand and press
    // Return while the download is still running.
    slow.delayMs = 1500;
    Serve(Current(), slow);
    CDlgUpdate dialog(nullptr);
    dialog.AddItem(server_->Url(L"/setup.exe"), UpdateFolder() + L"s.exe", L"安装程序");
    ::CreateDirectoryW(UpdateFolder().c_str(), nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    HWND wnd = dialog.Handle();
    wchar_t text[64] = {};
    ::GetDlgItemTextW(wnd, CDlgUpdate::kNameText, text, 64);
    EXPECT_STREQ(L"正在下载：安装程序", text);
    ::GetDlgItemTextW(wnd, CDlgUpdate::kAmountText, text, 64);
    EXPECT_STREQ(L"正在获取...", text);
    // Progress: amounts of 1,536 of 3,072 bytes; a final (0, 0) of a server without length is no error.
    ::SendMessageW(wnd, WM_PENWELL_DOWNLOADPROGRESS, 1536, 3072);
    ::GetDlgItemTextW(wnd, CDlgUpdate::kAmountText, text, 64);
    // Units of 1,024 with two decimals: 1536 / 1024 = 1.50 and 3072 / 1024 = 3.00.
    EXPECT_STREQ(L"1.50KB/3.00KB", text);
    HWND bar = ::GetDlgItem(wnd, CDlgUpdate::kProgress);
    EXPECT_EQ(1536, ::SendMessageW(bar, PBM_GETPOS, 0, 0));
    // With FALSE this message returns the upper limit of the range, so the bar counts in bytes:
    // position 1536 of 3072.
    EXPECT_EQ(3072, ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    ::SendMessageW(wnd, WM_PENWELL_DOWNLOADPROGRESS, 0, 0);
    EXPECT_TRUE(boxes_.Calls().empty());
    ASSERT_TRUE(PumpUntil([&] { return dialog.Downloading(); }, 3000));
    ::SendMessageW(wnd, WM_COMMAND, IDOK, 0);  // Return
    EXPECT_TRUE(::IsWindow(wnd));
    // 0 stands for a dialog that has not ended, so Return was ignored and the download goes on.
    EXPECT_EQ(0, dialog.EndCode());
    // A modeless dialog that ends is hidden with its code (the program runs it modal).
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(wnd) || dialog.EndCode() == IDOK; }, 10000));
    // The size comes from the real reply of 3,000 bytes, not from the progress amounts sent by
    // hand above.
    EXPECT_EQ(3000, FileSize(UpdateFolder() + L"s.exe"));
    EXPECT_TRUE(boxes_.Calls().empty());
}

TEST_F(MainWindowTest, TheDownloadDialogRefusesFileAndUncAddresses) {
    TempDir local;
    const std::string bytes = InstallerBytes(L"signed");
    // The file exists and holds the same bytes as the installer accepted elsewhere, so a refusal
    // must come from the form of the address and not from a missing or unsigned file.
    ASSERT_TRUE(WriteWholeFile(local.File(L"setup.exe"), bytes.data(), bytes.size()));
    ::CreateDirectoryW(UpdateFolder().c_str(), nullptr);
    for (const std::wstring& address : {L"file:///" + local.File(L"setup.exe"), local.File(L"setup.exe"),
                                        std::wstring(L"\\\\127.0.0.1\\c$\\setup.exe")}) {
        SCOPED_TRACE(Narrow(address));
        FakeMsgBox boxes;
        CDlgUpdate dialog(nullptr);
        dialog.AddItem(address, UpdateFolder() + L"s.exe", L"安装程序");
        ASSERT_TRUE(dialog.CreateModeless());
        HWND wnd = dialog.Handle();
        // The dialog may be destroyed or merely hidden with its code, so either one ends the wait.
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(wnd) || dialog.EndCode() != 0; }, 10000));
        EXPECT_EQ(1, boxes.Count(L"下载文件错误！"));
        EXPECT_FALSE(FileExists(UpdateFolder() + L"s.exe"));
    }
}

}  // namespace
// The skinned dialog as the compositor paints it: the amounts fit the line they were laid out for.
TEST(DownloadDialogPaintTest, TheAmountsStayOnOneLineAsTheyGrow) {
    // Turns the skinning on for this test. The dialog lives in an inner block so that it is
    // destroyed before ExitSubclassing() takes the skinning back.
    ASSERT_TRUE(TSubApp(nullptr));
    {
        CDlgUpdate dialog(nullptr);
        dialog.AddItem(L"https://x/setup.exe", L"", L"安装程序");
        ASSERT_TRUE(dialog.CreateModeless());
        HWND wnd = dialog.Handle();
        ::KillTimer(wnd, CDlgUpdate::kStartTimer);
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
        ::SendMessageW(wnd, WM_PENWELL_DOWNLOADPROGRESS, 1536 * 1024, 3072 * 1024);
        Pump(kSettle);
        RECT c, amounts = {};
        ::GetClientRect(wnd, &c);
        // Brings the amount line into the dialog's client coordinates, the same ones in which the
        // surface is painted and read.
        TToParentRect(&amounts, ::GetDlgItem(wnd, CDlgUpdate::kAmountText));
        VantleDc surface(TCreateColorHDC(nullptr, c.right, c.bottom, 0));
        TPaintHDC(wnd, surface.get(), c, 0);
        // Start values beyond any pixel, so the first dark one replaces all three; top keeps
        // INT_MAX if none is found.
        int top = INT_MAX, bottom = INT_MIN, right = INT_MIN;
        for (int y = amounts.top; y < amounts.bottom; ++y)
            for (int x = amounts.left; x < amounts.right; ++x) {
                const uint32_t p = PixelAt(surface.get(), x, y);
                // Counts a pixel as text when it is not fully transparent and all three colours
                // are in the dark half. Lighter smoothing at the edges of letters is left out.
                if (Alpha(p) && Red(p) < 128 && Green(p) < 128 && Blue(p) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    right = std::max(right, x);
                }
            }
        // Must precede the height check: with no pixel found, bottom - top would overflow.
        ASSERT_NE(INT_MAX, top) << "no text drawn";
        // The dark rows of a single line span less than 18 pixels; a wrapped second line would
        // stretch the span beyond that.
        EXPECT_LT(bottom - top, 18) << "the amounts wrapped";
        EXPECT_GT(right - amounts.left, 60);  // "1.50MB/3.00MB", not the first text's width
    }
    ExitSubclassing();
}
