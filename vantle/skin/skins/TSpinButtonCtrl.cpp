// The up-down skin: halves with chevrons and outlines, and the repaint of its picker.
#include "TSpinButtonCtrl.h"

#include "AppTheme.h"
#include "ControlPaint.h"
#include "TDateTimeCtrl.h"
#include "TDrawManager.h"

namespace {

// The native control's auto-repeat timer.
constexpr UINT_PTR kRepeatTimer = 1;

}  // namespace

TSub* NewTSpinButtonCtrl() { return new TSpinButtonCtrl; }

BOOL TSpinButtonCtrl::OnAttach() { return TSub::OnAttach(); }

BOOL TSpinButtonCtrl::OnSetCursor(HWND, UINT, UINT, LRESULT* result) { return SetCursorHandled(IDC_HAND, result); }

void TSpinButtonCtrl::OnMouseHover(UINT, int, int) { RepaintWhole(hwnd); }

void TSpinButtonCtrl::OnMouseLeave() { RepaintWhole(hwnd); }

// The step has already been taken when the button comes up, so the picker must show the new value
// now.
void TSpinButtonCtrl::OnLButtonUp(UINT, int, int) { RepaintOwner(); }

// Other timers are ignored. While a half is held down, each repeat can change the value with no
// button message, so the repaint hangs on this timer.
void TSpinButtonCtrl::OnTimer(UINT_PTR id) {
    if (id == kRepeatTimer) RepaintOwner();
}

// Climbs to the parent only if it is a date-time picker that has its own skin; any other parent
// leaves the repaint to this control. Without a parent nothing is repainted.
void TSpinButtonCtrl::RepaintOwner() {
    HWND parent = ::GetParent(hwnd);
    if (!parent) return;
    if (HasClass(parent, L"SysDateTimePick32") && FindTDateTimeCtrl(parent))
        RepaintWhole(parent);
    else
        RepaintWhole(hwnd);
}

void TSpinButtonCtrl::DrawClient(RECT area, TPaintContext* ctx) {
    RECT client, met;
    ::GetClientRect(hwnd, &client);
    if (!ctx || !ctx->dc || !::IntersectRect(&met, &client, &area)) return;
    const DWORD app = GetAppColor();
    // A client of 16 by 20 gives halves 0..10 and 10..20, with the chevrons at x 8 and y 5 and 15.
    const int w = client.right, h = client.bottom, cx = w / 2, q = h / 4;
    const RECT halves[2] = {{0, 0, w, h / 2}, {0, h / 2, w, h}};
    // The cursor is tested while painting, which is why hover and leave repaint the whole control.
    for (const RECT& half : halves)
        if (CursorIn(hwnd, half)) TFillRectInArea(ScaleAlpha(app, 0.3), half, hwnd, area, ctx->dc);
    DrawChevron(ctx->dc, app, cx - area.left, q - area.top, false);
    DrawChevron(ctx->dc, app, cx - area.left, q + h / 2 - area.top, true);
    for (const RECT& half : halves) TFrameRectInArea(app, half, area, ctx->dc);
}
