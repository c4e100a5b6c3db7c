// The settings page of the manager window: theme colours, fonts, editing switches, data folder and book password.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CDlg.h"

class CDlgSet : public CDlg {
public:
    static constexpr UINT IDD = 108;
    static constexpr int kHeadingSystem = 1005, kHeadingEdit = 210, kHeadingPassword = 211;
    static constexpr int kUiFontList = 237, kEditFontList = 238, kEditSizeList = 239;
    static constexpr int kAppColorButton = 1000, kTextColorButton = 1001;
    static constexpr int kAppColorSwatch = 1006, kTextColorSwatch = 1008;
    static constexpr int kDataFolderEdit = 1020, kChangeFolderButton = 1004, kLocateFolderButton = 1021;
    static constexpr int kClickCreateCheck = 229, kShowToolCheck = 230;
    static constexpr int kCurrentPassword = 1037, kNewPassword = 1011, kConfirmPassword = 1012;
    static constexpr int kChangePasswordButton = 1047;

    // The host makes the page with its own window as parent and shows it: CDlgSet page(host); page.Create();
    // The page lives as long as the host keeps the object.
    explicit CDlgSet(HWND parent);
    // Creates the page's window as a child of the parent given at construction (or a later one); hidden
    // until the host shows it. False when the window could not be made.
    bool Create(HWND parent = nullptr);

    // The entries of the size list, in order.
    static const std::vector<std::wstring>& FontSizes();

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A page has no OK or Cancel: Return and Esc in its controls must not destroy it.
    void OnOK() override {}
    void OnCancel() override {}

private:
    HWND Item(int id) const { return ::GetDlgItem(Handle(), id); }
    void SkinControls();
    void FillFontList(int listId, const wchar_t* key);
    void OnFontChosen(int listId);
    void OnSizeChosen();
    void OnSwitch(int checkId);
    void OnChooseColor(int buttonId);
    void OnColorChosen(DWORD argb);
    void OnChangeFolder();
    void OnLocateFolder();
    void OnChangePassword();

    int choosingColor_ = 0;
};
