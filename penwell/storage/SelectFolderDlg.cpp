/*
 * Gets a folder from the installed chooser or else the shell's browser, and turns the answer into
 * a dialog result and a stored path.
 */
#include "SelectFolderDlg.h"

#include <shlobj.h>

#include "Raii.h"

namespace {
CSelectFolderDlg::Chooser g_chooser = nullptr;

std::wstring BrowseForFolder(const std::wstring& title, HWND owner) {
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.lpszTitle = title.c_str();
    // File-system folders only, not below the domain, the newer style with an edit box.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    std::wstring path;
    // The shell allocates the returned item list; the owner frees it on return.
    raii::CoTaskMem item(::SHBrowseForFolderW(&info));
    if (item) {
        wchar_t buffer[MAX_PATH] = {};
        // An item without a file-system path leaves the text empty, which DoModal treats as a
        // cancel.
        if (::SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(item.get()), buffer)) path = buffer;
    }
    return path;
}
}  // namespace

void CSelectFolderDlg::SetChooserForTest(Chooser chooser) { g_chooser = chooser; }

INT_PTR CSelectFolderDlg::DoModal() {
    std::wstring path = g_chooser ? g_chooser(title_, owner_) : BrowseForFolder(title_, owner_);
    if (path.empty()) {
        // Cancelling also drops an earlier choice.
        folder_.clear();
        return IDCANCEL;
    }
    if (path.back() != L'\\') path += L'\\';
    folder_ = path;
    return IDOK;
}
