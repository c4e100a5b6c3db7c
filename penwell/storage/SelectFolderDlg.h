// The shell's folder browser for choosing a folder, such as the data folder.
#pragma once
#include <windows.h>

#include <string>

class CSelectFolderDlg {
public:
    CSelectFolderDlg(const std::wstring& title, HWND owner) : title_(title), owner_(owner) {}
    // IDOK when a folder with a file-system path was chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    // The chosen folder, ending with a backslash; empty until one was chosen.
    const std::wstring& GetFolderPath() const { return folder_; }

    // For tests: answers in place of the shell's browser with the chosen path ("" for cancel); null restores it.
    using Chooser = std::wstring (*)(const std::wstring& title, HWND owner);
    static void SetChooserForTest(Chooser chooser);

private:
    std::wstring title_;
    std::wstring folder_;
    HWND owner_;
};
