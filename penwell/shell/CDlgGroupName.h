// The small dialog that asks for a book's new name.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"

class CDlgGroupName : public CDlg {
public:
    static constexpr UINT IDD = 1042;
    static constexpr int kNameEdit = 232;

    CDlgGroupName(HWND owner, std::wstring currentName);

    // The trimmed name once the dialog ended with OK; the current name before.
    const std::wstring& GetName() const { return name_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring name_;
};
