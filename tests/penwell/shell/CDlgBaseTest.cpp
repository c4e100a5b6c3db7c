// The manager window on real windows with the skin running: one window, its default and stored layouts, the
// remembered page and the page switch.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "BookTestSupport.h"
#include "CDlgBase.h"
#include "CDlgDiaryS.h"
#include "CDlgSet.h"
#include "DbNames.h"
#include "Raii.h"
#include "TSub.h"
#include "VantleApi.h"

namespace {

RECT ScreenRect(HWND wnd) {
    // Zeroed first, so a window that cannot be measured gives an empty rectangle instead of stray
    // values.
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return r;
}

class ManagerTest : public testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(TSubApp(nullptr)); }
    // The manager window has to be gone before the skin is shut down, also when a test stopped
    // halfway with the window open.
    void TearDown() override {
        Close();
        ExitSubclassing();
    }
    // The reference belongs to the window now open. After Close() a test must call Open() again
    // and use the new one.
    CDlgBase& Open() {
        HWND wnd = OpenManagerWindow(nullptr);
        EXPECT_TRUE(wnd);
        return *dynamic_cast<CDlgBase*>(classlib::Window::FromHandle(wnd));
    }
    // Cancels the window if there is one, then runs messages until Current() is null, because
    // closing may finish only in later messages. The wait ends after PumpUntil's 3000 ms, and
    // without a window it returns at once.
    void Close() {
        if (HWND wnd = CDlgBase::Current()) ::SendMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
        PumpUntil([] { return CDlgBase::Current() == nullptr; });
    }
    HWND Button(CDlgBase& m, int id) { return ::GetDlgItem(m.Handle(), id); }
    // Sends the manager the notification a clicked button would send. SendMessageW returns after
    // the handler has run, so the result can be checked on the next line.
    void Click(CDlgBase& m, int id) {
        ::SendMessageW(m.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Button(m, id)));
    }
    std::wstring FrameText(CDlgBase& m) {
        wchar_t text[64] = {};
        ::GetWindowTextW(m.Frame().Handle(), text, 64);
        return text;
    }
    int WndPosRows() {
        std::wstring n;
        QueryValue(GetUserDataDb(), {L"select count(*) from T_WndPos", {}}, n, nullptr, false);
        return std::stoi(n);
    }
    // The parts are measured against each other, so the window may stand anywhere on the screen.
    // If kDefaultWidth were 800 and the button 65 wide, the frame would span 0 to 700, the
    // settings button 735 to 800, and the diary button would end at 783.
    void ExpectDefaultLayout(CDlgBase& m) {
        const RECT frame = ScreenRect(m.Frame().Handle()), set = ScreenRect(Button(m, CDlgBase::kSwitchSet)),
                   diary = ScreenRect(Button(m, CDlgBase::kSwitchDiary)), window = ScreenRect(m.Handle());
        const int w = set.right - set.left;
        EXPECT_EQ(CDlgBase::kDefaultWidth - 35 - w, frame.right - frame.left);
        EXPECT_EQ(CDlgBase::kDefaultHeight, frame.bottom - frame.top);
        EXPECT_EQ(frame.right + 35, set.left);
        EXPECT_EQ(frame.top, set.top);
        EXPECT_EQ(set.right - 17, diary.right);
        EXPECT_EQ(set.bottom + 7, diary.top);
        EXPECT_EQ(CDlgBase::kDefaultWidth, window.right - window.left);
        EXPECT_EQ(frame.left, window.left);
    }

    // Declared before books_ and so destroyed after it: a message box raised while the databases
    // close is still recorded and does not block the run.
    MsgBoxLog boxes_;
    BookFolder books_;
};

TEST_F(ManagerTest, TheTrayCommandTwiceGivesOneWindowInTheForeground) {
    CDlgBase& first = Open();
    HWND wnd = first.Handle();
    EXPECT_EQ(L"Penwell", [&] {
        wchar_t t[32] = {};
        ::GetWindowTextW(wnd, t, 32);
        return std::wstring(t);
    }());
    // A second window takes the foreground first. Without it the manager could already be in
    // front, and the check after the second call would prove nothing.
    raii::Window other(::CreateWindowExW(WS_EX_LAYERED, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                         nullptr, ::GetModuleHandleW(nullptr), nullptr));
    ::SetForegroundWindow(other.get());
    ASSERT_EQ(other.get(), ::GetForegroundWindow());
    EXPECT_EQ(wnd, OpenManagerWindow(nullptr));
    EXPECT_EQ(wnd, ::GetForegroundWindow());
    int managers = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        // The callback captures nothing, so the counter travels through the LPARAM. A window
        // without a class library object gives a null pointer, which the cast passes on and the
        // count skips.
        if (dynamic_cast<CDlgBase*>(classlib::Window::FromHandle(w))) ++*reinterpret_cast<int*>(p);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&managers));
    EXPECT_EQ(1, managers);
    Close();
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(nullptr, CDlgBase::Current());
}

TEST_F(ManagerTest, FirstOpeningShowsTheDefaultLayoutAndTheSettingsPage) {
    // The default layout applies only while no positions are stored, so the table must start
    // empty.
    ASSERT_EQ(0, WndPosRows());
    CDlgBase& m = Open();
    ExpectDefaultLayout(m);
    EXPECT_EQ(m.Page(ManagerPage::Settings), m.ShownPage());
    EXPECT_EQ(L"软件设置", FrameText(m));
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(Button(m, CDlgBase::kSwitchSet), BM_GETCHECK, 0, 0));
    // The page fills the frame's client area, below its caption strip.
    RECT client, page;
    ::GetClientRect(m.Frame().Handle(), &client);
    ::GetClientRect(m.ShownPage()->Handle(), &page);
    // A client rectangle starts at 0, 0, so equal right and bottom values mean equal sizes.
    EXPECT_EQ(client.right, page.right);
    EXPECT_EQ(client.bottom, page.bottom);
    EXPECT_LT(client.bottom, CDlgBase::kDefaultHeight - 10);
    // The caption strip drags, the border sizes.
    HWND frame = m.Frame().Handle();
    const RECT f = ScreenRect(frame);
    // WM_NCHITTEST takes screen coordinates. Both points lie halfway across the frame, 10 pixels
    // below its top inside the strip and 100 pixels below it outside.
    EXPECT_EQ(HTCAPTION, ::SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM((f.left + f.right) / 2, f.top + 10)));
    EXPECT_NE(HTCAPTION, ::SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM((f.left + f.right) / 2, f.top + 100)));
}

TEST_F(ManagerTest, ThePageShownLastIsShownFirstNextTime) {
    CDlgBase& m = Open();
    Click(m, CDlgBase::kSwitchDiary);
    // The choice is stored at the click, before the window closes.
    EXPECT_EQ(L"Bt_Switch_Diary", SysConfGet(GetUserDataDb(), db::key::kBaseSel, nullptr));
    EXPECT_EQ(m.Page(ManagerPage::BookList), m.ShownPage());
    EXPECT_EQ(L"日记本管理", FrameText(m));
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageW(Button(m, CDlgBase::kSwitchSet), BM_GETCHECK, 0, 0));
    Close();
    CDlgBase& again = Open();
    EXPECT_EQ(again.Page(ManagerPage::BookList), again.ShownPage());
    EXPECT_EQ(L"日记本管理", FrameText(again));
    Click(again, CDlgBase::kSwitchSet);
    EXPECT_EQ(again.Page(ManagerPage::Settings), again.ShownPage());
    EXPECT_EQ(L"Bt_Switch_Set", SysConfGet(GetUserDataDb(), db::key::kBaseSel, nullptr));
}

TEST_F(ManagerTest, AnUnknownStoredPageShowsTheSettingsPage) {
    // Stored before the window opens, because the opening reads it to choose the page.
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kBaseSel, L"Bt_Switch_Gone", nullptr));
    CDlgBase& m = Open();
    EXPECT_EQ(m.Page(ManagerPage::Settings), m.ShownPage());
    EXPECT_TRUE(dynamic_cast<CDlgSet*>(m.ShownPage()));
    EXPECT_EQ(L"软件设置", FrameText(m));
}

TEST_F(ManagerTest, TheLayoutIsSavedAfterAnAutoFitRestoredAndResetToTheDefault) {
    CDlgBase& m = Open();
    HWND diary = Button(m, CDlgBase::kSwitchDiary);
    RECT r;
    // SetWindowPos places a child in its parent's coordinates, so the move starts from that
    // rectangle and not from the screen one.
    TToParentRect(&r, diary);
    ::SetWindowPos(diary, nullptr, r.left + 20, r.top + 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Nothing here asks for a save: the window stores its layout by itself after the move, so the
    // test runs messages until the three rows exist.
    ASSERT_TRUE(PumpUntil([&] { return WndPosRows() == 3; }));
    auto offsets = [&](CDlgBase& x) {
        const RECT f = ScreenRect(x.Frame().Handle()), s = ScreenRect(Button(x, CDlgBase::kSwitchSet)),
                   d = ScreenRect(Button(x, CDlgBase::kSwitchDiary));
        // Positions count from the frame's corner: a frame at 100 and a button at 835 give 735,
        // wherever the window reopens.
        return std::vector<LONG>{s.left - f.left, s.top - f.top, d.left - f.left, d.top - f.top, f.right - f.left,
                                 f.bottom - f.top};
    };
    // Measured only after the save, when the automatic fit has already moved the parts to their
    // final places.
    const std::vector<LONG> saved = offsets(m);
    Close();
    EXPECT_EQ(saved, offsets(Open()));
    Close();
    // The tray's "重置管理界面" empties the table: the default layout again.
    ASSERT_TRUE(ExecSql(GetUserDataDb(), {L"delete from T_WndPos", {}}, nullptr, false));
    ExpectDefaultLayout(Open());
}

TEST_F(ManagerTest, TheFramesCloseAndEnterAndEscape) {
    CDlgBase& m = Open();
    HWND wnd = m.Handle();
    ::SendMessageW(wnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindow(wnd)) << "Enter does nothing";
    ::SendMessageW(m.Frame().Handle(), WM_CLOSE, 0, 0);
    // The close goes to the frame, yet the whole manager window must disappear, and that may take
    // further messages.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
    EXPECT_EQ(nullptr, CDlgBase::Current());
    CDlgBase& again = Open();
    wnd = again.Handle();
    ::SendMessageW(again.Frame().Handle(), WM_COMMAND, IDCANCEL, 0);  // Esc in the frame
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
}

}  // namespace
