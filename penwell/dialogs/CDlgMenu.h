// Pop-up menus: a balloon dialog whose entries are buttons, closing when activation leaves its chain.
#pragma once
#include <windows.h>

#include "CDlg.h"

class CDlgMenu : public CDlg {
public:
    // selfDelete: the object deletes itself once its window is gone (menus made with new; a menu held as
    // a member of another object passes false).
    CDlgMenu(UINT templateId, HWND owner, bool selfDelete);

    // Slots added to CDlg, in this order.
    virtual bool IsStayOpen() { return stayOpen_; }
    // Makes the button an entry: hover opens `popup` (when given) beside it, leaving closes it.
    virtual void AttachSubMenu(HWND button, CDlg* popup, UINT templateId, HWND parent);

    // The window procedure of a subclassed entry button.
    static LRESULT CALLBACK ItemButtonProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool IsCursorOverPopup();
    // An entry chosen in a sub-menu ends the whole chain: this menu and each menu it belongs to are hidden at
    // once (before the command's dialog shows) and closed as a cancel closes them; a menu held open stays.
    void CloseChain();

    bool selfDelete_;
    bool stayOpen_ = false;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    void OnActivate(UINT state, HWND other, BOOL minimised) override;
    void OnCancel() override;
    void OnFinalRelease() override;
    void OnItemHover(HWND button);
};

// Icon, menu ground and text position of one entry button of a menu (the icon from the program's resources).
void SkinMenuEntry(HWND dialog, int id, UINT pngId, int size, int x, int y, bool tinted);
