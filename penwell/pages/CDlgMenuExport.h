// The export sub-menu of the page menu: text, document and picture, each a command for the page window.
#pragma once
#include <windows.h>

#include "CDlgMenu.h"

class CDlgMenuExport : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 1043;
    enum : int { kText = 241, kPicture = 242, kDocument = 243 };

    // target: the window the chosen command is posted to (the page window).
    explicit CDlgMenuExport(HWND target = nullptr);

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
};
