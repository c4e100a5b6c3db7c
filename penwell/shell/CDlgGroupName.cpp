// Rename dialog of the book list.
#include "CDlgGroupName.h"

#include <utility>

#include "BookNames.h"
#include "MsgBox.h"
#include "ThemeColors.h"
#include "VantleApi.h"

// Shows a book's current name in an edit box and gives back the trimmed replacement: the name goes
// in through the constructor, and OnOK puts the new one into name_ and ends the dialog.
CDlgGroupName::CDlgGroupName(HWND owner, std::wstring currentName) : CDlg(IDD, owner), name_(std::move(currentName)) {}

bool CDlgGroupName::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND edit = ::GetDlgItem(Handle(), kNameEdit);
    ::SetWindowTextW(edit, name_.c_str());
    TEditSetDefShowText(edit, L"输入新的日记本名字...");
    TCtrlUnline(edit, g_AppColor, 1, 0, -1, 103);
    TCtrlLinearGradienBk(::GetDlgItem(Handle(), IDOK), g_AppColor, 1, 1);
    return true;
}

void CDlgGroupName::OnOK() {
    const std::wstring name = TrimBlanks(GetItemText(Handle(), kNameEdit, false));
    // A name made of blanks only trims to empty and keeps the dialog open with name_ unchanged.
    if (name.empty()) {
        ShowMsgBox(L"名字不能为空！", L"Penwell", Handle(), kMsgBoxIconInfo);
        return;
    }
    name_ = name;
    EndModal(IDOK);
}
