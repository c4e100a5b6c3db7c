// Crash report dialog.
#include "CDlgSendCrash.h"

#include "ThemeColors.h"
#include "VantleApi.h"

#ifndef PENWELL_REPORT_ADDRESS
// Fills the crash dialog as it opens, with the report address in an edit box and the window
// centred on the screen, and answers its button by showing the dump file in the explorer. The
// static methods only forward to the shared explorer functions.
#define PENWELL_REPORT_ADDRESS L"report@penwell-diary.cn"
#endif

const wchar_t kCrashReportAddress[] = PENWELL_REPORT_ADDRESS;

// The leading :: picks the free function; without it the name would find this method, which would
// call itself without end.
void CDlgSendCrash::SetExplorerLauncherForTest(ExplorerLauncher launcher) { ::SetExplorerLauncherForTest(launcher); }

std::wstring CDlgSendCrash::ExplorerPath() { return ::ExplorerPath(); }

std::wstring CDlgSendCrash::SelectParameters(const std::wstring& dumpPath) { return ExplorerSelectParameters(dumpPath); }

bool CDlgSendCrash::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND edit = ::GetDlgItem(Handle(), kAddressEdit);
    TCtrlUnline(edit, g_AppColor, 1, 0, 1, 103);
    ::SetWindowTextW(edit, kCrashReportAddress);
    TCtrlLinearGradienBk(::GetDlgItem(Handle(), kShowReportButton), g_AppColor, 1, 1);
    RECT rc = {};
    ::GetWindowRect(Handle(), &rc);
    // A 400 pixel wide dialog on a 1920 pixel wide primary screen gets x = (1920 - 400) / 2 = 760.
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

void CDlgSendCrash::OnShowReportFile() { ShowInExplorer(dumpPath_, nullptr, SW_SHOWDEFAULT); }
