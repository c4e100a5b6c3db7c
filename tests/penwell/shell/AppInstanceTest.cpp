// The single-instance mutex, the restart routine and the program's message loop and stop.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AppInstance.h"
#include "BoxWatcher.h"
#include "SystemMsgBox.h"
#include "FileIo.h"
#include "PenwellApp.h"
#include "ProgramFolders.h"
#include "ShellFolders.h"
#include "StopHooks.h"

namespace {

// A mutex name of this test process only: the program's own is shared with the end-to-end tests.
struct TestMutexName {
    // Process id and tick count together keep the name apart from those of other test processes
    // running at the same time.
    TestMutexName() {
        SetAppMutexNameForTest(L"penwell-test-mutex-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(::GetTickCount64()));
    }
    ~TestMutexName() {
        // The mutex is released while the test name is still set, so a test may end with it owned.
        ReleaseAppMutex();
        SetAppMutexNameForTest(L"");
    }
};

// Takes WM_QUIT out of the thread's queue as well as reporting it. Left there, it would end the
// next message loop that a test runs on this thread.
bool QuitPosted() {
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

TEST(AppMutexTest, SecondCreationIsAlreadyRunningAndReleaseFreesTheName) {
    TestMutexName name;
    ASSERT_EQ(AppMutexResult::Owned, CreateAppMutex());
    HANDLE first = g_hAppMutex;
    ASSERT_NE(INVALID_HANDLE_VALUE, first);
    // What a second instance meets: the name exists.
    HANDLE held = g_hAppMutex;
    // The second call comes from the same process, yet meets the existing name just as another
    // instance would. It also overwrites g_hAppMutex, which is why the handle was copied first.
    EXPECT_EQ(AppMutexResult::AlreadyRunning, CreateAppMutex());
    EXPECT_EQ(INVALID_HANDLE_VALUE, g_hAppMutex);
    // Without the handle put back, ReleaseAppMutex would have nothing to close, the name would
    // live on, and the last creation would again report AlreadyRunning.
    g_hAppMutex = held;
    ReleaseAppMutex();
    EXPECT_EQ(INVALID_HANDLE_VALUE, g_hAppMutex);
    ReleaseAppMutex();  // a second release does nothing
    EXPECT_EQ(AppMutexResult::Owned, CreateAppMutex());
}

TEST(AppMutexTest, AMutexThatRefusesAccessCountsAsRunning) {
    TestMutexName name;
    // Another user's instance: the name exists, and its empty access list lets nobody open it.
    const std::wstring other = L"penwell-test-denied-" + std::to_wstring(::GetCurrentProcessId());
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    // Room for the header alone, so the list has no entries. An empty list denies everyone,
    // whereas a null list in the descriptor would grant everyone access.
    ACL acl;
    ASSERT_TRUE(::InitializeAcl(&acl, sizeof(acl), ACL_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE));
    SECURITY_ATTRIBUTES sa = {sizeof(sa), &sd, FALSE};
    HANDLE held = ::CreateMutexW(&sa, FALSE, other.c_str());
    ASSERT_TRUE(held);
    // Tries the denial directly before the program's function is judged by it. An account that
    // gets in all the same receives a handle, and the test is skipped.
    HANDLE probe = ::CreateMutexW(nullptr, FALSE, other.c_str());
    // Read at once, because the CloseHandle below may change the last error.
    const DWORD error = ::GetLastError();
    if (probe) ::CloseHandle(probe);
    if (probe || error != ERROR_ACCESS_DENIED) {
        ::CloseHandle(held);
        GTEST_SKIP() << "this system grants access to the owner anyway (error " << error << ")";
    }
    // Replaces the name set by TestMutexName, whose destructor still puts the setting back at the
    // end.
    SetAppMutexNameForTest(other);
    EXPECT_EQ(AppMutexResult::AlreadyRunning, CreateAppMutex());
    EXPECT_EQ(INVALID_HANDLE_VALUE, g_hAppMutex);
    ::CloseHandle(held);
}

TEST(AppMutexTest, ProgramMutexNameIsTheGuidText) {
    // Instances find each other by this exact text, so a changed name would let two differently
    // built programs run side by side.
    EXPECT_STREQ(L"7c41e2d9-3a6b-4f05-9e8d-52b1a0c4f7e3", kAppMutexName);
}

// What the launcher saw at the moment of the launch. Checked after RestartProgram returns, the
// same facts would not show whether the clean-up came before the start or after it. programFolder
// is the input, set by the test beforehand, and the other fields are results.
struct LaunchRecord {
    static std::wstring path;
    static bool tempGoneAtLaunch;
    static bool mutexReleasedAtLaunch;
    static std::wstring programFolder;
};
std::wstring LaunchRecord::path;
bool LaunchRecord::tempGoneAtLaunch = false;
bool LaunchRecord::mutexReleasedAtLaunch = false;
std::wstring LaunchRecord::programFolder;

bool RecordingLauncher(const std::wstring& programPath) {
    LaunchRecord::path = programPath;
    LaunchRecord::tempGoneAtLaunch =
        ::GetFileAttributesW((LaunchRecord::programFolder + kTempFolderName).c_str()) == INVALID_FILE_ATTRIBUTES &&
        !FileExists(LaunchRecord::programFolder + kTempFileName);
    // The order matters: a new instance started while the mutex is held would find the name taken
    // and count as a second one.
    LaunchRecord::mutexReleasedAtLaunch = g_hAppMutex == INVALID_HANDLE_VALUE;
    // Reports success without starting anything, so the test program does not launch itself again.
    return true;
}

bool FailingLauncher(const std::wstring&) { return false; }

TEST(RestartTest, ReleasesTheMutexEmptiesTheTempFilesPostsQuitAndStartsItself) {
    TestMutexName name;
    ShellFolders folders(false);
    LaunchRecord::programFolder = folders.program.Path() + L"\\";
    ASSERT_TRUE(::CreateDirectoryW((LaunchRecord::programFolder + kTempFolderName).c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(LaunchRecord::programFolder + kTempFolderName + L"a.png", "x", 1));
    ASSERT_TRUE(WriteWholeFile(LaunchRecord::programFolder + kTempFileName, "x", 1));
    ASSERT_EQ(AppMutexResult::Owned, CreateAppMutex());
    SetProgramLauncherForTest(RecordingLauncher);
    EXPECT_TRUE(RestartProgram());
    // The launcher is put back before the checks, so a failed ASSERT further down cannot leave it
    // set for later tests.
    SetProgramLauncherForTest(nullptr);
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(self, LaunchRecord::path);
    EXPECT_TRUE(LaunchRecord::tempGoneAtLaunch);
    EXPECT_TRUE(LaunchRecord::mutexReleasedAtLaunch);
    // This also removes the quit message from the queue, while RestartRequested keeps its answer
    // for the exit step below.
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(RestartRequested());
    // The new instance's temporary files survive the old one's exit step.
    ASSERT_TRUE(::CreateDirectoryW((LaunchRecord::programFolder + kTempFolderName).c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(LaunchRecord::programFolder + kTempFolderName + L"new.png", "x", 1));
    CPenwellApp app;
    // With a restart requested, the exit step has to leave the temporary folder alone: both
    // instances use the same path, and a second clean-up would delete files the new one has
    // already written.
    app.ExitInstance();
    EXPECT_TRUE(FileExists(LaunchRecord::programFolder + kTempFolderName + L"new.png"));
}

TEST(RestartTest, WithoutARestartTheExitStepEmptiesTheTemporaryFiles) {
    ShellFolders folders(false);
    const std::wstring program = folders.program.Path() + L"\\";
    ASSERT_TRUE(::CreateDirectoryW((program + kTempFolderName).c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(program + kTempFolderName + L"a.png", "x", 1));
    ASSERT_TRUE(WriteWholeFile(program + kTempFileName, "x", 1));
    CPenwellApp app;
    app.ExitInstance();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((program + kTempFolderName).c_str()));
    EXPECT_FALSE(FileExists(program + kTempFileName));
}

TEST(RestartTest, FailedStartShowsAMessageAndStillEnds) {
    UseSystemMsgBox();
    TestMutexName name;
    ShellFolders folders(false);
    SetProgramLauncherForTest(FailingLauncher);
    // In place before the restart, because a system message box holds its caller until it is
    // answered.
    BoxWatcher watcher;
    EXPECT_FALSE(RestartProgram());
    watcher.Stop();
    SetProgramLauncherForTest(nullptr);
    // The quit is posted although nothing was started, so the old program ends and the user starts
    // it by hand.
    EXPECT_TRUE(QuitPosted());
    auto seen = watcher.Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(L"Penwell", seen[0].caption);
    EXPECT_TRUE(BoxWatcher::HasText(seen[0], L"重新启动软件失败，请手动启动软件！"));
}

// A program folder of the test's own whose update check of today is done: the main window asks no server.
struct QuietProgramFolder {
    // The member declared below is built before this body runs, so the date is written with the
    // test's own program folder already in force.
    QuietProgramFolder() { ConfSetUpdateDate(); }
    ShellFolders folders{false};
};

TEST(MessageLoopTest, CloseCommandOnTheMainWindowEndsTheLoopAndStopSavesBeforeTeardown) {
    QuietProgramFolder folder;
    CPenwellApp app;
    ASSERT_TRUE(app.CreateMainWindow());
    HWND main = app.MainWindowHandle();
    wchar_t cls[32] = {}, title[32] = {};
    ::GetClassNameW(main, cls, 32);
    ::GetWindowTextW(main, title, 32);
    EXPECT_STREQ(L"WndPenwell", cls);
    EXPECT_STREQ(L"Orvane", title);
    // The tool window style keeps the main window off the task bar.
    EXPECT_TRUE(::GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // An edit box on the main window stands in for the box being edited.
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"unsaved", WS_CHILD, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    std::wstring saved;
    bool windowsAlive = false;
    // The hook captures locals by reference, so it must have run before the test returns;
    // StopProgram below sees to that.
    AddStopHook([&] {
        wchar_t text[32] = {};
        ::GetWindowTextW(edit, text, 32);
        saved = text;
        // Records whether the windows still existed when the hook ran. A save hook reads text from
        // edit boxes, which is gone once they are destroyed.
        windowsAlive = ::IsWindow(main) && ::IsWindow(edit);
    });
    ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The close command was posted, not sent, so it waits in the queue until this loop takes it.
    EXPECT_EQ(0, app.RunMessageLoop(main, nullptr));
    app.StopProgram();
    EXPECT_EQ(L"unsaved", saved);
    EXPECT_TRUE(windowsAlive);
    EXPECT_FALSE(::IsWindow(main));
    EXPECT_EQ(nullptr, app.MainWindowHandle());
}

TEST(MessageLoopTest, EndingSessionRunsTheStopHooks) {
    QuietProgramFolder folder;
    CPenwellApp app;
    ASSERT_TRUE(app.CreateMainWindow());
    int runs = 0;
    AddStopHook([&] { ++runs; });
    ::SendMessageW(app.MainWindowHandle(), WM_ENDSESSION, TRUE, 0);
    // Checked straight after the message returns, since Windows may end the process from then on
    // and a later stop might not be reached.
    EXPECT_EQ(1, runs);
    app.StopProgram();
    // The count stays at 1: hooks that ran for the ending session are not run a second time by the
    // ordinary stop.
    EXPECT_EQ(1, runs);
}

TEST(MessageLoopTest, AQuitFromAnyRoadEndsTheLoopWithItsCode) {
    QuietProgramFolder folder;
    CPenwellApp app;
    ASSERT_TRUE(app.CreateMainWindow());
    ::PostQuitMessage(0);
    EXPECT_EQ(0, app.RunMessageLoop(app.MainWindowHandle(), nullptr));
    // Leaving the loop does not destroy the window; that is the task of StopProgram.
    EXPECT_TRUE(::IsWindow(app.MainWindowHandle()));
    app.StopProgram();
}

}  // namespace
