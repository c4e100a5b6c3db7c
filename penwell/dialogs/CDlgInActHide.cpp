/*
 * Lets the base handle activation first, then hides on WA_INACTIVE unless keepVisible_ is set.
 */
#include "CDlgInActHide.h"

void CDlgInActHide::OnActivate(UINT state, HWND other, BOOL minimised) {
    CDlg::OnActivate(state, other, minimised);
    if (state == WA_INACTIVE && !keepVisible_ && ::IsWindowVisible(Handle())) ::ShowWindow(Handle(), SW_HIDE);
}
