// The static skin: a left-aligned text object, and a present after the control's own painting.
#include "TStatic.h"

#include "AppTheme.h"
#include "ControlPaint.h"
#include "TDrawManager.h"

TSub* NewTStatic() { return new TStatic; }

// SS_NOTIFY makes the control receive the mouse itself; without it a static answers hit tests as
// transparent.
BOOL TStatic::OnAttach() {
    TSub::OnAttach();
    ::SetWindowLongW(hwnd, GWL_STYLE, ::GetWindowLongW(hwnd, GWL_STYLE) | SS_NOTIFY);
    textDrawId = DrawManager().Add(-1, new TDrawWndText(hwnd, GetAppTextColor(), 3, 0, kAnchorClientLeftMiddle), hwnd);
    return TRUE;
}

// The control paints first and the present follows, so the skin's picture ends on top. The base's
// work may delete this object, hence the check before hwnd is read.
void TStatic::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if ((msg == WM_PAINT || msg == WM_ERASEBKGND) && alive() && ::IsWindow(hwnd)) PresentWhole(hwnd);
}

BOOL TStatic::OnSetCursor(HWND, UINT, UINT, LRESULT*) { return FALSE; }
