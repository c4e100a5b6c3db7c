// Tooltips: the hover, show and reset timers of a tipped control, and the TCtrlTipMsg export.
#include "TSubTipS.h"

#include "TSubShadow.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"
#include "WindowUtils.h"

UINT g_TipDelay = TSubTipS::kFirstDelay;
HWND g_TipControl = nullptr;

namespace {

const wchar_t kTipClass[] = L"TipWnd";

WindowObjectMap<TSubTipS>& TipMap() {
    static auto* map = new WindowObjectMap<TSubTipS>;
    return *map;
}

// The control is visible and the cursor lies on its window rectangle.
bool UnderCursor(HWND wnd) {
    POINT cursor;
    const RECT r = WindowScreenRect(wnd);
    return ::IsWindowVisible(wnd) && ::GetCursorPos(&cursor) && ::PtInRect(&r, cursor);
}

}  // namespace

TSubTipS* FindTSubTipS(HWND wnd) { return TipMap().Find(wnd); }

TSub* NewSubTipS() { return new TSubTipS; }

TSubTipS::TSubTipS() { typeId = SUB_TIPS; }

// A pop-up still shown goes with tipWindow.
TSubTipS::~TSubTipS() {
    TipMap().Leave(hwnd, this);
    if (::IsWindow(hwnd)) {
        ::KillTimer(hwnd, kShowTimer);
        ::KillTimer(hwnd, kResetTimer);
    }
    if (g_TipControl == hwnd) g_TipControl = nullptr;
}

BOOL TSubTipS::OnAttach() {
    TSub::OnAttach();
    TipMap().Enter(hwnd, this);
    return TRUE;
}

void TSubTipS::OnMouseHover(UINT, int, int) {
    if (tipText.empty() || armed) return;
    ::KillTimer(hwnd, kShowTimer);
    ::KillTimer(hwnd, kResetTimer);
    ::SetTimer(hwnd, kShowTimer, g_TipDelay, nullptr);
    armed = 1;
    g_TipControl = hwnd;
}

void TSubTipS::OnMouseLeave() {
    if (tipText.empty()) return;
    ::KillTimer(hwnd, kShowTimer);
    HideTip();
    armed = 0;
    ::SetTimer(hwnd, kResetTimer, kResetDelay, nullptr);
}

// The tip stays away until the mouse has left and rested again: armed stays set.
void TSubTipS::OnLButtonDown(UINT, int, int) {
    if (tipText.empty()) return;
    ::KillTimer(hwnd, kShowTimer);
    HideTip();
}

void TSubTipS::OnTimer(UINT_PTR id) {
    if (id == kShowTimer) {
        ShowTip();
    } else if (id == kResetTimer && !UnderCursor(hwnd)) {
        if (g_TipControl == hwnd) g_TipDelay = kFirstDelay;
        ::KillTimer(hwnd, kResetTimer);
    }
}

void TSubTipS::ShowTip() {
    ::KillTimer(hwnd, kShowTimer);
    if (tipText.empty()) return;
    // The control may have been hidden or moved away from the cursor while the delay ran: no tip, and
    // the next rest on it starts a new delay.
    if (!UnderCursor(hwnd)) {
        armed = 0;
        return;
    }
    tipWindow.SetText(tipText);
    if (!tipWindow.GetSafeHwnd()) {
        if (!tipWindow.CreateEx(WS_EX_LAYERED | WS_EX_NOACTIVATE, kTipClass, tipText.c_str(), WS_POPUP, 0, 0, 100,
                                100, hwnd))
            return;
        HWND tip = tipWindow.GetSafeHwnd();
        // A thread without the creation hook: the pop-up is skinned here, or it would never be composed.
        if (!FindSub(tip, SUB_SKIN) && TSubWnd(tip)) {
            if (TSubShadow* shadow = FindTSubShadow(tip)) shadow->enabled = 1;
        }
        TSubShadowSetRadius(tip, kShadowRadius);
        // The shadow is rebuilt at its new radius before the tip shows, not at the next size change.
        tipWindow.Refresh();
    }
    ::ShowWindow(tipWindow.GetSafeHwnd(), SW_SHOWNOACTIVATE);
    g_TipDelay = kNextDelay;
}

void TSubTipS::HideTip() {
    HWND tip = tipWindow.GetSafeHwnd();
    if (!tip) return;
    ::SetWindowPos(tip, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    tipWindow.DestroyWindow();
}

VANTLE_API void TCtrlTipMsg(HWND control, const wchar_t* text) {
    if (!::IsWindow(control)) return;
    TSubWndAddType(control, SUB_TIPS);  // a second call adds no second object
    if (TSubTipS* tip = FindTSubTipS(control)) tip->SetText(text ? text : L"");
}
