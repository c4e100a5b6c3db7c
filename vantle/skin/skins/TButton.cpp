// The button skin: glyph and text objects by button kind, and the states they follow.
#include "TButton.h"

#include "AppTheme.h"
#include "ControlPaint.h"
#include "TDrawManager.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"

namespace {

WindowObjectMap<TButton>& Buttons() {
    static auto* map = new WindowObjectMap<TButton>;
    return *map;
}

}  // namespace

TButton* FindTButton(HWND wnd) { return Buttons().Find(wnd); }

TSub* NewTButton() { return new TButton; }

TButton::~TButton() { Buttons().Leave(hwnd, this); }

BOOL TButton::OnAttach() {
    Buttons().Enter(hwnd, this);
    TSub::OnAttach();
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    TDrawManager& dm = DrawManager();
    // The kind is the style's type field: alignment bits such as BS_LEFT share the low word.
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        drawIds.push_back(dm.Add(-1, new TDrawCheck(hwnd, GetAppColor(), 0, 2), hwnd));
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        drawIds.push_back(dm.Add(-1, new TDrawRadio(hwnd, GetAppColor(), 0, 2), hwnd));
        break;
    default:
        break;
    }
    // BS_CENTER is BS_LEFT | BS_RIGHT: only the left alignment itself puts the text at the left.
    const int anchor = (style & BS_CENTER) == BS_LEFT ? kAnchorClientLeftMiddle : kAnchorClientCentre;
    textDrawId = dm.Add(-1, new TDrawWndText(hwnd, GetAppTextColor(), 4, 0, anchor), hwnd);
    return TRUE;
}

bool TButton::Checked() const { return ::SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TButton::ShowState(UINT base, bool repaint) {
    SetDrawState(base | (Checked() ? static_cast<UINT>(kStateChecked) : 0u));
    if (repaint) RepaintWhole(hwnd);
}

void TButton::OnMouseMove(UINT, int x, int y) {
    if (!entered) {
        hovering = 1;
        ShowState(kStateHover, true);
        entered = 1;
    }
    lastPoint = {x, y};
}

void TButton::OnLButtonDown(UINT, int, int) {
    if (leftDown) return;
    leftDown = 1;
    ShowState(kStatePressed, true);
}

void TButton::OnLButtonUp(UINT, int, int) {
    if (!leftDown) return;
    leftDown = 0;
    ShowState(0, true);
}

void TButton::OnMouseLeave() {
    if (leftDown || hovering) {
        leftDown = hovering = 0;
        ShowState(0, true);
    }
    entered = 0;
}

BOOL TButton::OnSetCursor(HWND, UINT, UINT, LRESULT* result) { return SetCursorHandled(IDC_HAND, result); }

BOOL TButton::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);  // the base's focus change runs other windows' code
    if (TSub::PreFilter(msg, wParam, lParam, result)) return TRUE;
    if (!alive()) return FALSE;
    if (msg == WM_ERASEBKGND) {
        PresentWhole(hwnd);
        *result = 1;
        return TRUE;
    }
    return FALSE;
}

void TButton::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive() || !::IsWindow(hwnd)) return;
    if (msg != BM_SETCHECK) return;
    SetDrawState(wParam == BST_CHECKED ? static_cast<UINT>(kStateChecked) : 0u);
    // Under a root that is not layered the control has drawn its own box already: show the skin's again.
    if (!TIsLayered(hwnd) && TIsChildWnd(hwnd) && ::IsWindowVisible(hwnd)) RepaintWhole(hwnd);
}
