// The dialog after a crash: asks the user to send the dump file and can show it in the explorer.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"
#include "ExplorerLaunch.h"

// The address that crash reports go to: a setting of the build.
extern const wchar_t kCrashReportAddress[];

class CDlgSendCrash : public CDlg {
public:
    static const UINT IDD = 103;
    static const UINT kAddressEdit = 1010;
    static const UINT kShowReportButton = 1000;

    explicit CDlgSendCrash(const std::wstring& dumpPath) : CDlg(IDD, nullptr), dumpPath_(dumpPath) {}

    // Starts a program with parameters (null: the shell's "open"); for tests, so that no explorer starts.
    // The launcher is the one of every explorer start (ExplorerLaunch.h).
    using ExplorerLauncher = ::ExplorerLauncher;
    static void SetExplorerLauncherForTest(ExplorerLauncher launcher);

    // The explorer of the Windows folder and its parameters that select the dump file.
    static std::wstring ExplorerPath();
    static std::wstring SelectParameters(const std::wstring& dumpPath);

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnShowReportFile();

private:
    std::wstring dumpPath_;
};
