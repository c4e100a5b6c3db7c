// The new-book dialog: name, optional password and a template; makes the encrypted book and its cover.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"
#include "CViewImageS.h"

class CDlgGuide : public CDlg {
public:
    static constexpr UINT IDD = 130;
    static constexpr int kNameStatic = 1005;
    static constexpr int kTemplateStatic = 1006;
    static constexpr int kPasswordStatic = 1007;
    static constexpr int kPasswordEdit = 1035;
    static constexpr int kConfirmEdit = 1036;
    static constexpr int kNameEdit = 1039;

    explicit CDlgGuide(HWND owner);
    ~CDlgGuide() override;

    // The trimmed name that was entered last.
    const std::wstring& GetName() const { return name_; }
    CViewImageS& Grid() { return grid_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Refuse(const wchar_t* text);
    // Copies the empty book, keys it and stores the template; false (after its message) when no book was made.
    bool CreateBook(const std::wstring& path, const std::wstring& password, const std::wstring& picture);

    CViewImageS grid_;
    std::wstring name_;
};

// Runs the dialog modally for `owner`; the new book's name, or "" when none was made.
std::wstring RunNewBookDialog(HWND owner);
