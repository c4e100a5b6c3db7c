// The explorer started with a file or folder selected.
#include "ExplorerLaunch.h"

#include <shellapi.h>

namespace {

// Null means that ShowInExplorer uses the shell.
ExplorerLauncher g_launcher = nullptr;

}  // namespace

void SetExplorerLauncherForTest(ExplorerLauncher launcher) { g_launcher = launcher; }

std::wstring ExplorerPath() {
    wchar_t windows[MAX_PATH];
    UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"explorer.exe";
    std::wstring folder(windows, n);
    // The folder normally comes without a trailing backslash, but has one when it is a drive root.
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"explorer.exe";
}

// "D:\Books\" gives /select,"D:\Books". The loop stops at three characters so that "D:\" is not
// cut to "D:", which means the current folder of that drive.
std::wstring ExplorerSelectParameters(const std::wstring& path) {
    std::wstring target = path;
    // A backslash before the closing quote would escape it.
    while (target.size() > 3 && (target.back() == L'\\' || target.back() == L'/')) target.pop_back();
    return L"/select,\"" + target + L"\"";
}

bool ShowInExplorer(const std::wstring& path, HWND owner, int show) {
    const std::wstring program = ExplorerPath();
    const std::wstring parameters = ExplorerSelectParameters(path);
    // A replaced launcher gets neither the owner nor the show state.
    if (g_launcher) return g_launcher(program, parameters);
    HINSTANCE r = ::ShellExecuteW(owner, L"open", program.c_str(), parameters.c_str(), nullptr, show);
    // ShellExecuteW returns a number in the guise of a handle: values up to 32 are error codes.
    return reinterpret_cast<INT_PTR>(r) > 32;
}
