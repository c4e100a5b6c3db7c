/*
 * Runs the pop-up menu of a picture: two image buttons and an opacity slider. Nothing here changes
 * the picture itself; a button click or a slider move is posted to the picture window, which
 * handles it after this menu's handler has returned. Both posts first check that the picture
 * window still exists.
 */
#include "CDlgMenuDelImage.h"

#include <commctrl.h>

#include "CWndImage.h"
#include "ThemeColors.h"
#include "VantleApi.h"

CDlgMenuDelImage::CDlgMenuDelImage(HWND picture, int opacity)
    : CDlgMenu(IDD, nullptr, true), picture_(picture), opacity_(opacity) {
    SetNotifyTarget(picture);
    // ICC_BAR_CLASSES registers the trackbar class. It has to exist before a dialog holding the
    // slider is created, so this is done in the constructor.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
}

bool CDlgMenuDelImage::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    const struct {
        int id;
        UINT png;
        int size, x;
    } entries[] = {{kChange, 211, 14, 4}, {kDelete, 162, 12, 5}};
    for (const auto& e : entries) {
        HWND button = ::GetDlgItem(Handle(), e.id);
        TCtrlImage(button, module, e.png, e.size, e.x, 0, 102, g_AppColor);
        TCtrlMenuBk(button, g_AppColor, 1, 1);
        TCtrlSetTextLeftPos(button, 24);
    }
    HWND slider = ::GetDlgItem(Handle(), kOpacity);
    TSliderT(slider, L"透明度：");
    ::SendMessageW(slider, TBM_SETPOS, TRUE, opacity_);
    return true;
}

bool CDlgMenuDelImage::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED && (id == static_cast<UINT>(kChange) || id == static_cast<UINT>(kDelete))) {
        // The menu goes before the command's dialog shows; the picture hands the command to its page.
        CloseChain();
        if (::IsWindow(picture_)) ::PostMessageW(picture_, WM_COMMAND, id, 0);
        return true;
    }
    return CDlgMenu::OnCommand(id, code, control);
}

LRESULT CDlgMenuDelImage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HSCROLL) {
        LRESULT r = CDlgMenu::WindowProc(msg, wParam, lParam);
        HWND slider = ::GetDlgItem(Handle(), kOpacity);
        // In WM_HSCROLL the wParam carries a position only while the thumb is dragged. The slider
        // is asked with TBM_GETPOS instead, which also covers keys and clicks on the track.
        if (reinterpret_cast<HWND>(lParam) == slider && ::IsWindow(picture_))
            ::PostMessageW(picture_, WM_PENWELL_IMAGEALPHA, static_cast<WPARAM>(::SendMessageW(slider, TBM_GETPOS, 0, 0)),
                           0);
        return r;
    }
    return CDlgMenu::WindowProc(msg, wParam, lParam);
}
