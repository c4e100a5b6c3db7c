// The folder chooser opened for real and cancelled by a watcher thread.
#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <thread>

#include "SelectFolderDlg.h"

namespace {

// Finds the browser's dialog window (#32770) of this process; selects `select` in it when
// given and presses OK, otherwise cancels it.
struct Watcher {
    explicit Watcher(const wchar_t* selectPath = nullptr) : select(selectPath) {}
    // EnumWindows callback: param carries the address of the caller's HWND. Returning FALSE ends
    // the enumeration at the first match; without a match the handle stays null.
    static BOOL CALLBACK Find(HWND wnd, LPARAM param) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(wnd, &pid);
        wchar_t name[16] = {};
        ::GetClassNameW(wnd, name, 16);
        // Dialogs of other programs share this class name, so the process id has to match as well.
        if (pid == ::GetCurrentProcessId() && !wcscmp(name, L"#32770") && ::IsWindowVisible(wnd)) {
            *reinterpret_cast<HWND*>(param) = wnd;
            return FALSE;
        }
        return TRUE;
    }
    void Run() {
        // Polls because the dialog may not exist yet. It acts once but loops until finished is
        // set, so a test must set that before joining.
        while (!finished) {
            HWND dialog = nullptr;
            ::EnumWindows(Find, reinterpret_cast<LPARAM>(&dialog));
            if (dialog && !acted) {
                // Sent, not posted, so the selection is handled before the OK posted next; TRUE
                // says that the parameter is a path string.
                if (select) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(select));
                ::PostMessageW(dialog, WM_COMMAND, select ? IDOK : IDCANCEL, 0);
                acted = true;
            }
            ::Sleep(50);
        }
    }
    // Not copied: the caller's string must outlive the watcher thread.
    const wchar_t* select;
    // Both flags are atomic because the test's thread and the watcher's thread share them.
    std::atomic<bool> finished{false};
    std::atomic<bool> acted{false};
};

}  // namespace

TEST(SelectFolderDlgTest, CancellingGivesIdCancelAndNoFolder) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    Watcher canceller;
    // Started before DoModal, which blocks this thread until the dialog is closed.
    std::thread watcher([&] { canceller.Run(); });
    CSelectFolderDlg dialog(L"选择数据文件夹", nullptr);
    const INT_PTR result = dialog.DoModal();
    canceller.finished = true;
    watcher.join();
    // Shows that the result came from the watcher's cancel and not from a dialog that failed to
    // open.
    EXPECT_TRUE(canceller.acted);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(dialog.GetFolderPath().empty());
    ::OleUninitialize();
}

TEST(SelectFolderDlgTest, DriveRootKeepsItsSingleBackslash) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    Watcher chooser(L"C:\\");
    std::thread watcher([&] { chooser.Run(); });
    CSelectFolderDlg dialog(L"选择数据文件夹", nullptr);
    const INT_PTR result = dialog.DoModal();
    chooser.finished = true;
    watcher.join();
    EXPECT_TRUE(chooser.acted);
    EXPECT_EQ(IDOK, result);
    // The root already ends in a backslash, so no second one may be added.
    EXPECT_EQ(L"C:\\", dialog.GetFolderPath());
    ::OleUninitialize();
}

TEST(SelectFolderDlgTest, ChosenFolderGainsATrailingBackslash) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);  // no trailing backslash
    Watcher chooser(windows);
    std::thread watcher([&] { chooser.Run(); });
    CSelectFolderDlg dialog(L"选择数据文件夹", nullptr);
    const INT_PTR result = dialog.DoModal();
    chooser.finished = true;
    watcher.join();
    EXPECT_EQ(IDOK, result);
    // Compared without regard to case, as Windows paths are; only the added backslash matters
    // here.
    EXPECT_EQ(_wcsicmp((std::wstring(windows) + L"\\").c_str(), dialog.GetFolderPath().c_str()), 0)
        << dialog.GetFolderPath().size();
    ::OleUninitialize();
}
