// Context menu of the book list.
#include "CDlgDSMenu.h"

#include "CDlgDiaryS.h"
#include "ThemeColors.h"
#include "VantleApi.h"

// The list window serves twice: as the owner passed to the base menu and as the receiver of the
// chosen command.
CDlgDSMenu::CDlgDSMenu(HWND list) : CDlgMenu(IDD, list, true), list_(list) {}

bool CDlgDSMenu::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    // The entries carry the list page's own command ids, so a choice can be passed on without
    // translation.
    const struct {
        int id;
        UINT png;
        int size;
    } entries[] = {{CDlgDiaryS::kRename, 142, 10}, {CDlgDiaryS::kNew, 161, 14}, {CDlgDiaryS::kDelete, 162, 12}};
    for (const auto& e : entries) {
        HWND button = ::GetDlgItem(Handle(), e.id);
        TCtrlImage(button, module, e.png, e.size, 0, 0, 102, g_AppColor);
        TCtrlMenuBk(button, g_AppColor, 1, 1);
        TCtrlSetTextLeftPos(button, 24);
        AttachSubMenu(button, nullptr, 0, nullptr);
    }
    return true;
}

bool CDlgDSMenu::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED && (id == CDlgDiaryS::kRename || id == CDlgDiaryS::kNew || id == CDlgDiaryS::kDelete)) {
        // Copied because the member cannot be read once OnCancel has freed the object. The command
        // is posted, not sent, so this handler returns before the list opens any dialog for it.
        HWND list = list_;
        OnCancel();  // closes the menu; the object may be gone after this
        ::PostMessageW(list, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return true;
    }
    return CDlgMenu::OnCommand(id, code, control);
}
