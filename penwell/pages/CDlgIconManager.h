// The paragraph icon picker: a grid of the user's stored icons that sets the caret paragraph's icon.
#pragma once
#include <windows.h>

#include <string>

#include "CDlgInActHide.h"
#include "CViewImageS.h"

class CDlgIconManager : public CDlgInActHide {
public:
    static constexpr UINT kTemplate = 1036;
    enum : int { kClear = 202, kAdd = 1000, kDelete = 111, kHint = 1005 };

    CDlgIconManager();

    // The text box whose editor gets the icons; resolved from the handle on every use.
    void SetTargetBox(HWND box) { target_ = box; }
    HWND TargetBox() const { return target_; }
    // True while the add command's file dialog is open.
    bool IsBusy() const { return busy_; }
    // Appends the stored icon with this key to the grid, or all icons for an empty key.
    void LoadIcons(const std::wstring& idt);
    CViewImageS& Grid() { return grid_; }
    // The folder the icons are unpacked into ("KvDataSTemp\" of the program folder unless set).
    static void SetIconFolder(const std::wstring& folder);

    void Relayout() override;
    int PaintClientPart(int left, int top, int right, int bottom, HDC* target) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnShowWindow(BOOL shown, UINT status) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    HWND Editor() const;
    void AddIcon();
    void DeleteSelected();
    void OnItemDoubleClick(int x, int y);
    int TopOffset() const;
    // The top of the taller of the add and delete buttons, in client coordinates.
    int ButtonsTop() const;

    HWND target_ = nullptr;
    bool busy_ = false;
    CViewImageS grid_;
};
