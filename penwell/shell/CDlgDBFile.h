// The dialog of the first start that asks where the diary data is to be kept; the caller stores the folder.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"

class CDlgDBFile : public CDlg {
public:
    static constexpr UINT IDD = 114;
    static constexpr int kHeading = 1005, kFolderEdit = 1014, kChooseButton = 1001, kHint = 1006;

    explicit CDlgDBFile(HWND owner) : CDlg(IDD, owner) {}

    // The chosen folder with its trailing backslash; empty until one was chosen.
    const std::wstring& GetFolder() const { return folder_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnOK() override;
    void OnChooseFolder();

private:
    std::wstring folder_;
};
