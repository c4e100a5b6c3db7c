// Crash report dialog.
#include "CDlgSendCrash.h"

#include <shellapi.h>

#include "ThemeColors.h"
#include "VantleApi.h"

#ifndef PENWELL_REPORT_ADDRESS
#define PENWELL_REPORT_ADDRESS L"report@penwell-diary.cn"
#endif

const wchar_t kCrashReportAddress[] = PENWELL_REPORT_ADDRESS;

namespace {

CDlgSendCrash::ExplorerLauncher g_launcher = nullptr;

bool ShellOpen(const std::wstring& program, const std::wstring& parameters) {
    HINSTANCE r = ::ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOWDEFAULT);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace

void CDlgSendCrash::SetExplorerLauncherForTest(ExplorerLauncher launcher) { g_launcher = launcher; }

std::wstring CDlgSendCrash::ExplorerPath() {
    wchar_t windows[MAX_PATH];
    UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"explorer.exe";
    return std::wstring(windows) + L"\\explorer.exe";
}

std::wstring CDlgSendCrash::SelectParameters(const std::wstring& dumpPath) {
    return L"/select,\"" + dumpPath + L"\"";
}

bool CDlgSendCrash::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND edit = ::GetDlgItem(Handle(), kAddressEdit);
    TCtrlUnline(edit, g_AppColor, 1, 0, 1, 103);
    ::SetWindowTextW(edit, kCrashReportAddress);
    TCtrlLinearGradienBk(::GetDlgItem(Handle(), kShowReportButton), g_AppColor, 1, 1);
    RECT rc = {};
    ::GetWindowRect(Handle(), &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    ::SetWindowPos(Handle(), nullptr, (::GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                   (::GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool CDlgSendCrash::OnCommand(UINT id, UINT code, HWND control) {
    if (id == kShowReportButton) {
        OnShowReportFile();
        return true;
    }
    return CDlg::OnCommand(id, code, control);
}

void CDlgSendCrash::OnShowReportFile() {
    const std::wstring program = ExplorerPath();
    const std::wstring parameters = SelectParameters(dumpPath_);
    if (g_launcher)
        g_launcher(program, parameters);
    else
        ShellOpen(program, parameters);
}
