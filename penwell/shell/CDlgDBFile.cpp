// Data-folder dialog.
#include "CDlgDBFile.h"

#include "MsgBox.h"
#include "SelectFolderDlg.h"
#include "ThemeColors.h"
#include "VantleApi.h"

bool CDlgDBFile::OnInitDialog() {
    CDlg::OnInitDialog();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    HWND heading = ::GetDlgItem(Handle(), kHeading);
    TCtrlImage(heading, module, 151, 14, 4, 0, 102, g_AppColor);
    TCtrlUnline(heading, g_AppColor, 1, 0, -1, 103);
    HWND choose = ::GetDlgItem(Handle(), kChooseButton);
    TCtrlImage(choose, module, 151, 14, 4, 0, 102, g_AppColor);
    TCtrlLinearGradienBk(choose, g_AppColor, 1, 1);
    TCtrlLinearGradienBk(::GetDlgItem(Handle(), IDOK), g_AppColor, 1, 1);
    TCtrlColor_T(::GetDlgItem(Handle(), kHint), 0xFFFF0000);
    return true;
}

// Takes only the click on the choose button and leaves every other command to the base class.
bool CDlgDBFile::OnCommand(UINT id, UINT code, HWND control) {
    if (id == kChooseButton && code == BN_CLICKED) {
        OnChooseFolder();
        return true;
    }
    return CDlg::OnCommand(id, code, control);
}

void CDlgDBFile::OnChooseFolder() {
    CSelectFolderDlg chooser(L"设置数据文件夹...", Handle());
    // Cancelling keeps the folder and the text of an earlier choice.
    if (chooser.DoModal() != IDOK) return;
    // GetFolder returns this member while the edit field displays it, so both are set together and
    // each new choice replaces the last.
    folder_ = chooser.GetFolderPath();
    HWND edit = ::GetDlgItem(Handle(), kFolderEdit);
    ::SetWindowTextW(edit, folder_.c_str());
    TDoInvalidateAndPaint(edit, 0, 0, 0, 0);
}

void CDlgDBFile::OnOK() {
    // The dialog ends with IDOK only when the field holds text. Otherwise the message appears and
    // the dialog stays open for another try.
    if (!GetItemText(Handle(), kFolderEdit, true).empty()) {
        EndModal(IDOK);
        return;
    }
    ShowMsgBox(L"请设置数据文件夹或者选择备份数据的文件夹！", L"Penwell", Handle(), kMsgBoxIconInfo);
}
