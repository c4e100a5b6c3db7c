// The floating formatting tool bar under the text box being edited, and its one process-wide instance.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"
#include "CDlgIconManager.h"

class CDlgMenuRichEdit : public CDlg {
public:
    static constexpr UINT kTemplate = 122;
    enum : int {
        kCut = 201, kCopy = 231, kPaste = 232, kInsertPicture = 233, kWrap = 234, kAutoSize = 241, kUndo = 246,
        kRedo = 250, kBackspace = 254, kDeleteBox = 111, kSearch = 251, kUrl = 253, kBold = 243, kItalic = 244,
        kUnderline = 245, kStrike = 252, kTextColor = 248, kBackColor = 247, kClearFormat = 249, kLineIcon = 236,
        kGrow = 239, kShrink = 242, kFontName = 237, kFontSize = 238, kLineHeight = 240
    };
    static constexpr int kMaxFontSize = 72;

    CDlgMenuRichEdit();

    // Makes the window once, from template 122 with the page window as parent; true when it exists.
    bool EnsureWindow(HWND page);
    // The box that commands act on (also the icon picker's); commands resolve it from the handle each time.
    void SetTargetBox(HWND box);
    HWND TargetBox() const { return target_; }
    // Serves the box: placed 3 pixels under its bottom-left corner, shown topmost without activation.
    void ShowFor(HWND box);
    // Hides the tool bar only while it serves this box.
    void HideFor(HWND box);
    // The box is going: hidden when it served it, and the box is forgotten.
    void ForgetBox(HWND box);
    // Copies the target editor's state into the controls and repaints.
    void Refresh();
    bool IsOwnWindow(HWND wnd) override;
    // While the colour picker is shown and held open, or the icon picker runs its file dialog.
    bool IsBusy();
    // Closes the colour picker; true when one was shown.
    bool CloseColorPicker();
    // True when a colour picker was shown at this message time (an Esc pressed then was meant for it).
    bool PickerShownAt(DWORD messageTime) const;

    CDlgIconManager& IconPicker() { return icons_; }
    HWND ColorPicker() const { return colorPicker_; }
    int ColorTarget() const { return colorTarget_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnShowWindow(BOOL shown, UINT status) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    HWND LiveTarget();
    HWND Editor();
    void FocusBox();
    void Toggle(int id);
    void ToggleStyle(int id, int bit);
    void ApplyFontSize(int points);
    void ApplyFontSizeText(const std::wstring& text);
    void ApplyLineHeightText(const std::wstring& text);
    void ApplyFontNameText(const std::wstring& text, bool mustBeListed);
    void OpenColorPicker(int id);
    void OnColorChosen(DWORD argb);
    void ShowButtonColor(int id, DWORD argb);
    void SearchSelection();
    void OpenIconPicker();
    std::wstring ComboChoice(int id);

    HWND target_ = nullptr;
    int colorTarget_ = 0;
    HWND colorPicker_ = nullptr;
    DWORD pickerClosedAt_ = 0;
    bool pickerClosed_ = false;
    CDlgIconManager icons_;
};

extern CDlgMenuRichEdit g_RichEditToolBar;
