// The book switcher: a sub-menu listing the other diary books of the data folder.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CDlgMenu.h"
#include "CViewGroupName.h"

// The name of the book chosen last in the switcher.
extern std::wstring g_ChosenBookName;

class CDlgMenuDiarySel : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 1037;
    static constexpr int kEmptyText = 1005;
    static constexpr int kMeasureHeight = 2000;

    CDlgMenuDiarySel();

    // The logged-in book, left out of the list.
    void SetExcludedBook(const std::wstring& name) { excluded_ = name; }
    CViewGroupName& View() { return view_; }

    // The names of the books in a folder: files with the extension ".ddb" exactly, without folder and
    // extension, empty names and `excluded` (letter case ignored) left out.
    static std::vector<std::wstring> ListBooks(const std::wstring& folder, const std::wstring& excluded);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;

private:
    void OnChosen();

    CViewGroupName view_;
    std::wstring excluded_;
};
