// Edge hiding: docking against an edge, the delayed hide into a strip window, and the strip's picture.
#include "TSubBB.h"

#include "Raii.h"
#include "TSubHdc.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"
#include "WindowUtils.h"

namespace {

const UINT_PTR kHideTimer = 100004;
const UINT kHideDelay = 700;
const wchar_t kStripClass[] = L"TWndBB";
const DWORD kStripBackground = 0x01000000;

// Allocated on first use and never deleted, so objects that leave late in the process still find a
// live map.
WindowObjectMap<TSubBB>& BBMap() {
    static auto* map = new WindowObjectMap<TSubBB>;
    return *map;
}

}  // namespace

TSubBB* FindTSubBB(HWND wnd) { return BBMap().Find(wnd); }

TSub* NewSubBB() { return new TSubBB; }

TSubBB::TSubBB() { typeId = SUB_BB; }

TSubBB::~TSubBB() {
    BBMap().Leave(hwnd, this);
    strip.target = nullptr;  // the strip window goes with its object
}

BOOL TSubBB::OnAttach() {
    TSub::OnAttach();
    BBMap().Enter(hwnd, this);
    // Run before the timer starts, so a window created at an edge is docked at once. The timer
    // below runs even without an edge; its tick then ends in HideToStrip, which does nothing while
    // dockEdge is 0.
    CheckEdge();
    ::SetTimer(hwnd, kHideTimer, kHideDelay, nullptr);
    return TRUE;
}

void TSubBB::OnMove(int, int) { CheckEdge(); }

void TSubBB::OnMouseLeave() { ::SetTimer(hwnd, kHideTimer, kHideDelay, nullptr); }

void TSubBB::OnTimer(UINT_PTR id) {
    if (id != kHideTimer) return;
    POINT cursor;
    const RECT w = WindowScreenRect(hwnd);
    // While the cursor is over the window the timer is left running, so the test repeats every 700
    // ms until the cursor is outside. A failed cursor query waits in the same way.
    if (!::GetCursorPos(&cursor) || ::PtInRect(&w, cursor)) return;
    ::KillTimer(hwnd, kHideTimer);
    HideToStrip();
}

void TSubBB::CheckEdge() {
    // A hidden window is skipped, so dockEdge keeps its value while the strip stands in for the
    // window.
    if (!::IsWindowVisible(hwnd)) return;
    HWND parent = TIsChildWnd(hwnd) ? ::GetParent(hwnd) : nullptr;
    RECT a = {};
    if (parent)
        a = WindowScreenRect(parent);
    else
        TGetScreenArea(&a);
    RECT w = WindowScreenRect(hwnd);
    // Touching an edge counts as docked, and the first match wins in the order top, right, bottom,
    // left. In an area of 0,0 to 1920,1040, a window with top -5 and right 1930 docks at the top,
    // and the shifts below then bring it to top 0 and right 1920.
    dockEdge = w.top <= a.top       ? HTTOP
               : w.right >= a.right   ? HTRIGHT
               : w.bottom >= a.bottom ? HTBOTTOM
               : w.left <= a.left     ? HTLEFT
                                      : 0;
    const RECT before = w;
    if (w.top < a.top) ::OffsetRect(&w, 0, a.top - w.top);
    if (w.left < a.left) ::OffsetRect(&w, a.left - w.left, 0);
    if (w.right > a.right) ::OffsetRect(&w, a.right - w.right, 0);
    if (w.bottom > a.bottom) ::OffsetRect(&w, 0, a.bottom - w.bottom);
    // The move comes back here through OnMove. That second pass finds nothing left to shift, which
    // ends the recursion.
    if (!::EqualRect(&w, &before)) {
        // A child is placed in its parent's client coordinates.
        if (parent) TScreenToClient(parent, &w);
        ::MoveWindow(hwnd, w.left, w.top, w.right - w.left, w.bottom - w.top, FALSE);
    }
    if (dockEdge == 0) {
        if (strip.GetSafeHwnd()) strip.DestroyWindow();
    } else {
        ::SetTimer(hwnd, kHideTimer, kHideDelay, nullptr);
    }
}

void TSubBB::HideToStrip() {
    if (!dockEdge || !::IsWindowVisible(hwnd)) return;
    const RECT w = WindowScreenRect(hwnd);
    RECT s = w;
    // The strip keeps the window's length along the edge and takes stripThickness across it:
    // docked right with right at 1920, it spans x 1909 to 1920.
    switch (dockEdge) {
    case HTTOP: s.bottom = w.top + stripThickness; break;
    case HTLEFT: s.right = w.left + stripThickness; break;
    case HTRIGHT: s.left = w.right - stripThickness; break;
    case HTBOTTOM: s.top = w.bottom - stripThickness; break;
    default: return;
    }
    if (!strip.GetSafeHwnd())
        strip.CreateEx(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kStripClass, L"", WS_POPUP, s.left, s.top,
                       s.right - s.left, s.bottom - s.top, nullptr);
    HWND sw = strip.GetSafeHwnd();
    if (!sw) return;  // without a strip the window stays, so that it can still be reached
    // Set before the strip is moved and painted, because PaintClientToDC draws nothing without a
    // target.
    strip.target = hwnd;
    ::MoveWindow(sw, s.left, s.top, s.right - s.left, s.bottom - s.top, TRUE);
    ::SetWindowPos(sw, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The strip is shown and painted before the window is hidden, so the user is not left with
    // neither of them.
    TDoInvalidateAndPaint(sw, 0, 0, 0, 0);
    ::ShowWindow(hwnd, SW_HIDE);
}

// ---- TWndBB ----

LRESULT TWndBB::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEMOVE: {
        // Ask for the hover here too, so that a strip works whether or not a skin tracks the mouse for it.
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, Handle(), 33};
        ::TrackMouseEvent(&tme);
        break;
    }
    case WM_MOUSEHOVER: OnMouseHover(); return 0;
    default: break;
    }
    return CWd::WindowProc(msg, wParam, lParam);
}

void TWndBB::OnMouseHover() {
    ::ShowWindow(Handle(), SW_HIDE);
    // Copied first because CheckEdge below can destroy the strip window when the target no longer
    // touches an edge.
    HWND t = target;
    if (!t || !::IsWindow(t)) return;
    ::ShowWindow(t, SW_SHOW);
    // Must follow the show, since CheckEdge ignores hidden windows. It finds the edge again and
    // restarts the hide delay.
    if (TSubBB* bb = FindTSubBB(t)) bb->CheckEdge();
    HWND root = TGetRoot(t);
    ::SetActiveWindow(root);
    ::SetForegroundWindow(root);
}

int TWndBB::PaintClientToDC(RECT area, HDC* dc) {
    HWND t = target;
    if (!t || !::IsWindow(t) || !dc || !*dc) return TPAINT_CLIENT;
    const RECT tr = WindowScreenRect(t);
    const RECT sr = WindowRectInClient(Handle());
    const int tw = tr.right - tr.left, th = tr.bottom - tr.top;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    // The whole target is drawn at full size and then squeezed to the strip's size: a 400 x 300
    // window docked at the top becomes a 400 x 11 picture.
    raii::SurfaceDc picture(TCreateColorHDC(t, tw, th, 0));
    raii::SurfaceDc squeezed(TCreateColorHDC(Handle(), sw, sh, kStripBackground));
    if (!picture || !squeezed) return TPAINT_CLIENT;
    TPaintHDC(t, picture.get(), RECT{}, 0);
    TAlphaBlend(squeezed.get(), 0, 0, sw, sh, picture.get(), 0, 0, tw, th, 255);
    RECT client = {}, met;
    ::GetClientRect(Handle(), &client);
    // The target DC starts at the corner of area, the squeezed picture at the corner of the
    // strip's window rectangle, so each side subtracts its own origin from the client coordinates.
    if (::IntersectRect(&met, &client, &area))
        TAlphaBlend2(*dc, met.left - area.left, met.top - area.top, met.right - met.left, met.bottom - met.top,
                     squeezed.get(), met.left - sr.left, met.top - sr.top, 255);
    return TPAINT_CLIENT;
}
