// The settings page's test set-up: a data folder with the user database, one open book with its login
// password, a hidden host window as the page's parent, and the seams of the folder chooser, the restart
// and the explorer pointed at the test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AppInstance.h"
#include "CDlgSet.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "ExplorerLaunch.h"
#include "Raii.h"
#include "BookTestSupport.h"
#include "SelectFolderDlg.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"
#include "TestWindowClass.h"

namespace settingstest {

inline std::wstring g_chosenFolder;
inline std::vector<std::wstring> g_restarts;
inline std::vector<std::wstring> g_explorerCalls;

// An empty folder plays the user cancelling the chooser, which is also the state each test starts
// in.
inline std::wstring ChooseFolder(const std::wstring&, HWND) { return g_chosenFolder; }
inline bool RecordRestart(const std::wstring& program) {
    g_restarts.push_back(program);
    return true;
}
// Program and parameters are joined by a bar, which no Windows path can contain, so a test can
// compare the whole call as one string.
inline bool RecordExplorer(const std::wstring& program, const std::wstring& parameters) {
    g_explorerCalls.push_back(program + L"|" + parameters);
    return true;
}

class SettingsTest : public testing::Test {
protected:
    static constexpr const wchar_t* kPassword = L"日记pw7";

    // A failed assertion here skips the test body, but TearDown still runs. The book is made and
    // opened with kPassword and the same text becomes the login password, so a test starts with
    // both in agreement.
    void SetUp() override {
        ASSERT_TRUE(ConfSetDBDir(folders_.data));
        ASSERT_TRUE(GetUserDataDb().IsOpen());
        book_ = MakeBook(L"日记本", kPassword);
        ASSERT_FALSE(book_.empty());
        ASSERT_TRUE(OpenDiaryDb(book_, kPassword).IsOpen());
        SetLoginPassword(kPassword);
        // Without WS_VISIBLE the host stays hidden until a test shows it.
        host_.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW,
                                      RegisterTestClass(L"SettingsHost", ::DefWindowProcW), L"host", WS_POPUP, 0, 0,
                                      900, 640, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host_);
        g_chosenFolder.clear();
        g_restarts.clear();
        g_explorerCalls.clear();
        CSelectFolderDlg::SetChooserForTest(&ChooseFolder);
        SetProgramLauncherForTest(&RecordRestart);
        SetExplorerLauncherForTest(&RecordExplorer);
    }
    void TearDown() override {
        // The page goes before its host, because destroying the host window would destroy the
        // child page window under an object that still owns it.
        page_.reset();
        host_.reset();
        CSelectFolderDlg::SetChooserForTest(nullptr);
        SetProgramLauncherForTest(nullptr);
        SetExplorerLauncherForTest(nullptr);
        CloseDiaryDb();
        SetKeptBookPassword(L"");
        g_UserDataDb.Close();
        WipeLoginPassword();
        // A restart posts the quit message: it must not end a later loop of this test program.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // Copies the shipped database, opens it without a password and then keys it. An existing book
    // of that name is overwritten, and any failure returns an empty path.
    std::wstring MakeBook(const std::wstring& name, const std::wstring& password) {
        const std::wstring path = folders_.DataFile(name + L".ddb");
        if (!::CopyFileW(folders_.ProgramFile(L"DiaryData.db").c_str(), path.c_str(), FALSE)) return L"";
        CSqlite book;
        if (!book.Open(path, L"") || !SetDbKey(book, password)) return L"";
        return path;
    }
    // A connection of its own proves the password against the book file.
    bool BookOpensWith(const std::wstring& password) const {
        CSqlite probe;
        return probe.Open(book_, L"") && probe.CheckKey(password);
    }

    CDlgSet& Open() {
        // With a page already open, the new one is constructed before the old one is deleted;
        // reset the pointer first where the two must not overlap.
        page_.reset(new CDlgSet(host_.get()));
        EXPECT_TRUE(page_->Create());
        return *page_;
    }
    HWND Page() const { return page_->Handle(); }
    HWND Item(int id) const { return ::GetDlgItem(page_->Handle(), id); }
    // Sends only the notification and returns once the page has handled it. A check box does not
    // change its tick through this, so set that beforehand.
    void Click(int id) {
        ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    void SetText(int id, const std::wstring& text) { ::SetWindowTextW(Item(id), text.c_str()); }
    std::wstring Text(int id) const {
        wchar_t text[512] = {};
        ::GetWindowTextW(Item(id), text, 512);
        return text;
    }
    std::wstring Setting(const wchar_t* key) { return SysConfGet(GetUserDataDb(), key, nullptr); }

    // Members are destroyed in reverse order, so the folders outlast the page and the host even if
    // TearDown has not released them.
    ShellFolders folders_;
    std::wstring book_;
    raii::Window host_;
    std::unique_ptr<CDlgSet> page_;
    MsgBoxLog boxes_;
};

}  // namespace settingstest
