/*
 * Skins the three export buttons and turns a click on one into a WM_COMMAND posted to the notify
 * target, with the button's id as the command.
 */
#include "CDlgMenuExport.h"

CDlgMenuExport::CDlgMenuExport(HWND target) : CDlgMenu(kTemplate, nullptr, false) { SetNotifyTarget(target); }

bool CDlgMenuExport::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    const struct {
        int id;
        UINT png;
    } entries[] = {{kText, 262}, {kDocument, 177}, {kPicture, 263}};
    for (const auto& e : entries) SkinMenuEntry(Handle(), e.id, e.png, 14, 4, 0, true);
    return true;
}

bool CDlgMenuExport::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED && (id == kText || id == kPicture || id == kDocument)) {
        // The menus go before the page window asks for the file.
        HWND target = NotifyTarget();
        // The target was copied to a local first, so the post below reads nothing from this menu
        // after the chain has closed.
        CloseChain();
        if (target) ::PostMessageW(target, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return true;
    }
    return CDlgMenu::OnCommand(id, code, control);
}
