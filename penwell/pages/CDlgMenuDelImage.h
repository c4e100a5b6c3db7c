// The picture item's menu: change the image, delete it, and its opacity on a slider.
#pragma once
#include <windows.h>

#include "CDlgMenu.h"

class CDlgMenuDelImage : public CDlgMenu {
public:
    static constexpr UINT IDD = 121;
    static constexpr int kChange = 237, kDelete = 236, kOpacity = 217;

    // Made with new: the menu deletes itself once its window is gone. The picture gets the chosen
    // command and every opacity the slider passes; only its handle is kept, so a picture that went
    // first is never called.
    CDlgMenuDelImage(HWND picture, int opacity);

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HWND picture_;
    int opacity_;
};
