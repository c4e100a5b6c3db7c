// The book list's context menu: rename, new and delete, each posted back to the list as its command.
#pragma once
#include <windows.h>

#include "CDlgMenu.h"

class CDlgDSMenu : public CDlgMenu {
public:
    static constexpr UINT IDD = 154;

    // Made with new: the menu deletes itself once its window is gone. `list` gets the chosen command.
    explicit CDlgDSMenu(HWND list);

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    HWND list_;
};
