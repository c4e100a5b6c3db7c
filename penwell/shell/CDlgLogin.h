// The login dialog: lists the books of the data folder, takes the book's password and opens the book.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "CDlg.h"

class CDlgLogin : public CDlg {
public:
    static const UINT IDD = 127;
    static const UINT kAvatarButton = 1000;
    static const UINT kNewBookButton = 1001;
    static const UINT kProductStatic = 1034;
    static const UINT kPasswordEdit = 1037;
    static const UINT kBookList = 1038;
    static const UINT kRememberCheck = 1048;
    static const UINT_PTR kFirstStartTimer = 11;

    // module: where template 127 and the pictures lie (null: the program's own module).
    explicit CDlgLogin(HWND owner = nullptr, HINSTANCE module = nullptr);
    ~CDlgLogin() override;

    // 1 only after a successful login.
    int LoginFlag() const { return loginFlag_; }
    const std::wstring& AvatarPath() const { return avatarPath_; }

    // Fills the book list from the data folder and selects `preferred` (else the current entry's
    // text, else the first entry).
    void FillBookList(const std::wstring& preferred);

    // What the new-book button runs (the new-book dialog unless a test set another): gets the owner and
    // returns the new book's name, or "" when none was made. Without a hook the new-book button stays disabled.
    using NewBookHook = std::function<std::wstring(HWND owner)>;
    static void SetNewBookHook(NewBookHook hook);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnNewBook();
    void OnAvatar();

private:
    HWND Item(UINT id) const { return ::GetDlgItem(Handle(), static_cast<int>(id)); }
    void SkinControls();
    void SquareAvatarButton();
    void LoadAvatar();
    void LoadRememberedPassword();
    bool AskForFirstBook();
    std::wstring SelectedBook() const;

    HINSTANCE module_;
    std::wstring avatarPath_;
    int loginFlag_ = 0;
};
