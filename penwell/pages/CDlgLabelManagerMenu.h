// The label pop-up of the page menu: type a new label, pick the colour for new labels, apply or delete used ones.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "CDlgMenu.h"
#include "CLabelView.h"

class CSqlite;

class CDlgLabelManagerMenu : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 124;
    enum : int { kAdd = 1000, kSwatch = 1006, kEdit = 1027, kHeading = 1030 };
    static constexpr DWORD kUnset = 0xFF000000;

    CDlgLabelManagerMenu(HWND owner, const std::wstring& pageIdt);

    void SetBook(CSqlite* book) { book_ = book; }
    void SetPageIdt(const std::wstring& idt) { pageIdt_ = idt; }
    const std::wstring& PageIdt() const { return pageIdt_; }
    // Runs after a label was applied to the page: the page menu reloads its chips.
    void SetOnPageLabelsChanged(std::function<void()> fn) { onPageLabels_ = std::move(fn); }

    // Adds the typed label to the catalogue and to the page.
    void AddTyped();
    // The catalogue's labels, newest first, into the view; the view and the pop-up grow to fit.
    void LoadUsedLabels();
    DWORD NewLabelColor() const { return newColor_; }
    HWND ColorPicker() const { return colorPicker_; }
    CLabelView& View() { return view_; }

    bool IsStayOpen() override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnOK() override {}

private:
    void ApplyToPage(const std::wstring& text, DWORD argb);
    void OnLabelClick(int area, int index);
    void OpenColorPicker();
    void OnColorChosen(DWORD argb);

    CLabelView view_;
    CSqlite* book_ = nullptr;
    std::wstring pageIdt_;
    DWORD newColor_ = kUnset;
    HWND colorPicker_ = nullptr;
    std::function<void()> onPageLabels_;
};

// The colour a stored label colour stands for: 0 or an unreadable text is the theme colour.
DWORD StoredLabelColor(const std::wstring& text);
