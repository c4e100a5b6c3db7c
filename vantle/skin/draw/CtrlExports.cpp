// The TCtrl* exports: drawing objects that the program hangs on its windows.
#include "AppTheme.h"
#include "TDrawManager.h"
#include "TButton.h"
#include "TEdit.h"
#include "VantleApi.h"

namespace {

// A button skin's state follows into the objects listed in its drawIds.
void FollowButtonState(HWND wnd, int id) {
    // An id of 0 counts as no object, so nothing is listed for it.
    if (!id) return;
    if (TButton* button = FindTButton(wnd)) button->drawIds.push_back(id);
}

// Add runs first, as the argument, and the id it returns is what the button skin lists. On a
// window without a TButton the object is added all the same and only the listing is skipped.
void AddFollowing(HWND wnd, int index, TDraw* draw) { FollowButtonState(wnd, DrawManager().Add(index, draw, wnd)); }

}  // namespace

void TCtrlColor_T(HWND wnd, DWORD argb) { DrawManager().SetTextColorAll(wnd, argb); }

void TCtrlColor_B(HWND wnd, DWORD argb) { DrawManager().SetColorAll(wnd, argb); }

void TCtrlImage(HWND wnd, HINSTANCE module, UINT pngId, int size, int x, int y, int anchor, DWORD tint) {
    const int id = DrawManager().Add(0, new TDrawImage(wnd, module, pngId, size, x, y, anchor, tint), wnd);
    // The edit is looked up only when Add gave a nonzero id, so its image list never receives 0.
    if (TEdit* edit = id ? FindTEdit(wnd) : nullptr) edit->AddImage(id);
}

void TCtrlUnline(HWND wnd, DWORD argb, int width, int x, int y, int anchor) {
    DrawManager().Add(-1, new LineDraw(wnd, kDrawUnderLine, argb, width, x, y, anchor), wnd);
}

void TCtrlLeftLine(HWND wnd, DWORD argb, int width, int x, int y, int anchor) {
    DrawManager().Add(-1, new LineDraw(wnd, kDrawLeftLine, argb, width, x, y, anchor), wnd);
}

void TCtrlBkColor(HWND wnd, DWORD argb, int anchor) {
    if (!::IsWindow(wnd)) return;
    // Earlier kDrawBkColor objects go before the new one is added, so repeated calls replace the
    // colour instead of piling up backgrounds. The window check comes first, so a dead handle
    // causes neither a removal nor an allocation.
    DrawManager().RemoveKind(wnd, kDrawBkColor);
    DrawManager().Add(0, new TDrawBkColor(wnd, argb, anchor), wnd);
}

void TCtrlLinearGradienBk(HWND wnd, DWORD argb, int mode, int anchor) {
    AddFollowing(wnd, 0, new TDrawLinearGradienBk(wnd, argb, mode, anchor));
}

void TCtrlMenuBk(HWND wnd, DWORD argb, int mode, int anchor) {
    AddFollowing(wnd, 0, new TDrawMenuBk(wnd, argb, mode, anchor));
}

void TCtrlImageBk4State(HWND wnd, UINT pngId, HINSTANCE module, int anchor) {
    AddFollowing(wnd, 0, new TDrawImageBk4State(wnd, pngId, module, anchor));
}

void TCtrlImageClipCC(HWND wnd, UINT pngId, HINSTANCE module, DWORD ring, int anchor) {
    AddFollowing(wnd, 0, new TDrawImageClipCC(wnd, pngId, module, ring, anchor));
}

void TCtrlImageClipCC_F(HWND wnd, const wchar_t* path, DWORD ring, int anchor) {
    if (!::IsWindow(wnd)) return;
    // Objects of this kind left by earlier calls are removed first, so a new path does not leave
    // the old picture beside the new one.
    DrawManager().RemoveKind(wnd, kDrawImageClipCC);
    AddFollowing(wnd, 0, new TDrawImageClipCC(wnd, path, ring, anchor));
}

void TCtrlDrawClose(HWND wnd, DWORD argb) { AddFollowing(wnd, -1, new TDrawClose(wnd, argb, 0, 0, kAnchorWindow)); }

void TCtrlDrawMin(HWND wnd, DWORD argb) { AddFollowing(wnd, -1, new TDrawMin(wnd, argb, 0, 0, kAnchorWindow)); }

void TCtrlSetTextLeftPos(HWND wnd, int x) {
    TSub* last = LastAttachedSub(wnd);
    // The text object is the one recorded by the window's last attached behaviour. Without a
    // behaviour, or with a textDrawId of 0, the call does nothing.
    if (last && last->textDrawId) DrawManager().SetTextLeft(last->textDrawId, x);
}

void TCtrlUpdateDrawPos(HWND wnd) { DrawManager().Relayout(wnd); }
