// Window tests, rectangle conversions and placement helpers shared by the library and the program.
#include "VantleApi.h"

BOOL TIsChildWnd(HWND wnd) {
    return static_cast<BOOL>(::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD);
}

void TScreenToClient(HWND wnd, RECT* rect) {
    if (!rect) return;
    POINT p = {rect->left, rect->top};
    ::ScreenToClient(wnd, &p);
    LONG w = rect->right - rect->left, h = rect->bottom - rect->top;
    rect->left = p.x;
    rect->top = p.y;
    rect->right = p.x + w;
    rect->bottom = p.y + h;
}
