// Single-instance mutex and restart.
#include "AppInstance.h"

#include <shellapi.h>

#include "AppFiles.h"
#include "ConfFile.h"
#include "Log.h"
#include "MsgBox.h"
#include "ProgramFolders.h"

HANDLE g_hAppMutex = INVALID_HANDLE_VALUE;
const wchar_t kAppMutexName[] = L"7c41e2d9-3a6b-4f05-9e8d-52b1a0c4f7e3";

namespace {

std::wstring g_mutexNameForTest;
ProgramLauncher g_launcherForTest = nullptr;
bool g_restartRequested = false;

bool ShellLaunch(const std::wstring& programPath) {
    HINSTANCE r = ::ShellExecuteW(::GetDesktopWindow(), L"open", programPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW signals success by a value above 32; the lower ones are error codes.
    return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace

AppMutexResult CreateAppMutex() {
    const std::wstring& name = g_mutexNameForTest.empty() ? std::wstring(kAppMutexName) : g_mutexNameForTest;
    HANDLE h = ::CreateMutexW(nullptr, FALSE, name.c_str());
    // Read at once: CreateMutexW also succeeds on an existing mutex and tells so only through the
    // last error, which a later call could overwrite.
    DWORD error = ::GetLastError();
    if (!h) {
        g_hAppMutex = INVALID_HANDLE_VALUE;
        // Access denied: the mutex exists and belongs to an instance of another session or user.
        return error == ERROR_ACCESS_DENIED ? AppMutexResult::AlreadyRunning : AppMutexResult::Failed;
    }
    // The handle refers to the other instance's mutex. Keeping it would keep the name alive after
    // that instance has ended.
    if (error == ERROR_ALREADY_EXISTS) {
        ::ReleaseMutex(h);
        ::CloseHandle(h);
        g_hAppMutex = INVALID_HANDLE_VALUE;
        return AppMutexResult::AlreadyRunning;
    }
    g_hAppMutex = h;
    return AppMutexResult::Owned;
}

void ReleaseAppMutex() {
    if (g_hAppMutex == INVALID_HANDLE_VALUE || !g_hAppMutex) return;
    ::ReleaseMutex(g_hAppMutex);
    ::CloseHandle(g_hAppMutex);
    g_hAppMutex = INVALID_HANDLE_VALUE;
}

void SetAppMutexNameForTest(const std::wstring& name) { g_mutexNameForTest = name; }

void SetProgramLauncherForTest(ProgramLauncher launcher) { g_launcherForTest = launcher; }

bool RestartRequested() { return g_restartRequested; }

bool RestartProgram() {
    // Comes before the launch, or the new process could still find the mutex and take itself for a
    // second instance.
    ReleaseAppMutex();
    RemoveTempFiles(GetProgramFolder());
    // Stays set even when the launch fails, since this process ends either way.
    g_restartRequested = true;
    const std::wstring path = GetExePath();
    // An empty path counts as a failed start, and no launcher is called for it.
    const bool started = !path.empty() && (g_launcherForTest ? g_launcherForTest(path) : ShellLaunch(path));
    if (!started) {
        g_Log.Write(TLog::Error, L"重新启动软件失败！");
        ShowMsgBox(L"重新启动软件失败，请手动启动软件！", L"Penwell", nullptr, kMsgBoxIconInfo);
    }
    // After the message: a quit message already in the queue would end its box at once.
    ::PostQuitMessage(0);
    return started;
}
