#include "SelectFolderDlg.h"

#include <shlobj.h>

#include "Raii.h"

INT_PTR CSelectFolderDlg::DoModal() {
    BROWSEINFOW info = {};
    info.hwndOwner = owner_;
    info.pidlRoot = nullptr;
    info.lpszTitle = title_.c_str();
    // File-system folders only, not below the domain, the newer style with an edit box.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    std::wstring path;
    raii::CoTaskMem item(::SHBrowseForFolderW(&info));
    if (item) {
        wchar_t buffer[MAX_PATH] = {};
        if (::SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(item.get()), buffer)) path = buffer;
    }
    if (path.empty()) {
        folder_.clear();
        return IDCANCEL;
    }
    if (path.back() != L'\\') path += L'\\';
    folder_ = path;
    return IDOK;
}
