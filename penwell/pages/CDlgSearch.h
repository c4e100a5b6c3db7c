// The search dialog of the page window: a text with the book's labels as suggestions, and the pages found.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"
#include "CSearchView.h"

class CDlgDiary;

class CDlgSearch : public CDlg {
public:
    static constexpr UINT kTemplate = 153;
    enum : int { kText = 1038, kFind = 251 };
    static constexpr UINT kFindPng = 258;

    CDlgSearch();
    ~CDlgSearch() override;

    // The page window whose book is searched and whose pages are opened; also the dialog's owner.
    void SetDiary(CDlgDiary* diary);
    // Creates the window on first use (parent the page window, centred on it) and shows it when hidden.
    void ShowForDiary();

    void OnSearch();
    void OnResultChosen();
    CSearchView& View() { return view_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnOK() override { OnSearch(); }
    void OnCancel() override;

private:
    void FillSuggestions();
    void HookComboEdit();
    static LRESULT CALLBACK ComboEditProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CDlgDiary* diary_ = nullptr;
    CSearchView view_;
};
