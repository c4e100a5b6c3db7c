// The dialog and frame skin: caption buttons, border, caption text and icon, and the own scroll bars.
#include "TWnd.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "AppTheme.h"
#include "PaintHooks.h"
#include "TDrawManager.h"
#include "TSubHdc.h"
#include "VantleApi.h"

namespace {

// Allocated once and never freed, so a skin destroyed during program shutdown still finds a valid
// map.
std::unordered_map<HWND, TWnd*>& WndMap() {
    static auto* map = new std::unordered_map<HWND, TWnd*>;
    return *map;
}

// Hit codes of the own bars.
constexpr int kHitVerticalBar = 7, kHitHorizontalBar = 6;

bool IsButtonCode(int code) { return code == HTCLOSE || code == HTMAXBUTTON || code == HTMINBUTTON; }

void Repaint(HWND wnd, RECT r) { TDoInvalidateAndPaint(wnd, r.left, r.top, r.right, r.bottom); }

void SendPresent(HWND wnd) {
    RECT none = {};
    ::SendMessageW(wnd, TM_PAINT, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&none));
}

// Frame recalculation without moving, sizing or activating the window.
constexpr UINT kFrameFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE;

}  // namespace

TWnd* FindTWnd(HWND wnd) {
    auto it = WndMap().find(wnd);
    return it == WndMap().end() ? nullptr : it->second;
}

TSub* NewTWnd() { return new TWnd; }

// Erases the entry only while it still names this object; a skin entered later for the same window
// keeps its place.
TWnd::~TWnd() {
    auto it = WndMap().find(hwnd);
    if (it != WndMap().end() && it->second == this) WndMap().erase(it);
}

// Computed in 64 bits because nMax - nMin can overflow an int and nPage is unsigned. With a range
// of 0 to 100, a page of 100 hides the bar and a page of 99 shows it.
bool TWnd::Shown(const SCROLLINFO& si) {
    return static_cast<int64_t>(si.nMax) - si.nMin > static_cast<int64_t>(si.nPage);
}

// Scales position and page by length / nMax. With nMax 200, nPage 50, nPos 100 and a length of
// 400, the thumb starts at 200 and is 100 long. On false the outputs are left untouched.
bool TWnd::ThumbSpan(const SCROLLINFO& si, int length, int* start, int* size) {
    if (si.nMax <= 0 || length <= 0) return false;
    *start = static_cast<int>(static_cast<int64_t>(si.nPos) * length / si.nMax);
    *size = static_cast<int>(static_cast<int64_t>(si.nPage) * length / si.nMax);
    return true;
}

// The inverse of ThumbSpan's start: point 200 on a bar of 400 with nMax 200 gives position 100.
// The result is not limited to the last page; callers do that.
bool TWnd::PositionAt(const SCROLLINFO& si, int at, int length, int* pos) {
    if (si.nMax <= 0 || length <= 0) return false;
    *pos = static_cast<int>(static_cast<int64_t>(at) * si.nMax / length);
    return true;
}

// 0 stands both for a code that is no button and for a button that this window never got, so
// callers test the id before using it.
int TWnd::ButtonId(int code) const {
    switch (code) {
    case HTCLOSE: return closeId;
    case HTMAXBUTTON: return maxId;
    case HTMINBUTTON: return minId;
    default: return 0;
    }
}

void TWnd::RepaintButton(int code) {
    if (int id = ButtonId(code)) Repaint(hwnd, DrawManager().GetRect(id));
}

bool TWnd::RootLayered() const {
    HWND root = TGetRoot(hwnd);
    return root && (::GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_LAYERED);
}

// The message carries no position: the new one is already stored in the bar, and the receiver has
// to ask for it. Posting lets the mouse handler finish before the window reacts.
void TWnd::PostScroll(bool verticalBar) {
    ::PostMessageW(hwnd, verticalBar ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd));
}

void TWnd::EnterRegistry() {
    WndMap()[hwnd] = this;
    TSub::OnAttach();
}

BOOL TWnd::OnAttach() {
    EnterRegistry();
    ::SetWindowLongW(hwnd, GWL_STYLE, ::GetWindowLongW(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
    TResetWndRgn(hwnd);
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    TDrawManager& dm = DrawManager();
    const DWORD color = GetAppColor();
    // Each button needs its own style bit as well as the system menu; ids left at 0 mean that the
    // button does not exist.
    if (style & WS_SYSMENU) {
        if (style & WS_MINIMIZEBOX) minId = dm.Add(-1, new TDrawMin(hwnd, color, 0, 0, kAnchorTopRight), hwnd);
        if (style & WS_MAXIMIZEBOX) maxId = dm.Add(-1, new TDrawMax(hwnd, color, 0, 0), hwnd);
        closeId = dm.Add(-1, new TDrawClose(hwnd, color, 0, 0, kAnchorTopRight), hwnd);
    }
    if (style & WS_BORDER) borderId = dm.Add(-1, new TDrawBorder(hwnd, color), hwnd);
    // WS_CAPTION is two bits and includes WS_BORDER, so the whole mask is compared; a plain border
    // alone would otherwise count as a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        textId = dm.Add(-1, new TDrawWndText(hwnd, GetAppTextColor(), 0, 4, kAnchorTopCentre), hwnd);
        dm.Add(-1, new TDrawImage(hwnd, GetAppIconModule(), GetAppIconId(), 18, 4, 4, kAnchorTopLeft, 0), hwnd);
    }
    return TRUE;
}

void TWnd::SetVirtualCaption() {
    // Must be set before SetWindowPos below, whose frame change makes OnNcCalcSize read it. The
    // old text and icon are removed first, so a repeated call does not pile up copies.
    virtualCaption = 1;
    TDrawManager& dm = DrawManager();
    dm.RemoveKind(hwnd, kDrawWndText);
    dm.RemoveKind(hwnd, kDrawImageKind);
    dm.Add(-1, new TDrawWndText(hwnd, GetAppTextColor(), 0, 7, kAnchorTopCentre), hwnd);
    dm.Add(-1, new TDrawImage(hwnd, GetAppIconModule(), GetAppIconId(), 18, 4, 4, kAnchorTopLeft, 0), hwnd);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFrameFlags | SWP_NOZORDER);
    TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0);
}

// Shrinks the rectangle in place. With the default sizes, 0,0,300,200 with a virtual caption and a
// vertical bar becomes 0,25,291,200.
void TWnd::OnNcCalcSize(WPARAM, LPARAM lParam) {
    if (!lParam) return;
    // Both forms of the message start with the client rectangle.
    RECT* r = reinterpret_cast<RECT*>(lParam);
    if (virtualCaption) r->top += captionHeight;
    if (Shown(vertical)) r->right -= barThickness;
    if (Shown(horizontal)) r->bottom -= barThickness;
    // A window smaller than its caption and bars gets an empty client area instead of an inverted
    // rectangle.
    if (r->bottom < r->top) r->bottom = r->top;
    if (r->right < r->left) r->right = r->left;
}

// Besides painting, this stores the bar and thumb rectangles that hit testing and presses use,
// even when there is no context to draw on. They are in client coordinates beyond the client edge:
// with W 300 and thickness 9, the vertical bar spans 302..311 and its thumb 304..309.
void TWnd::DrawNonClient(RECT area, TPaintContext* ctx) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    const int W = client.right, H = client.bottom;
    const DWORD color = GetAppColor();
    auto paintThumb = [&](const RECT& thumb) {
        RECT met;
        if (!ctx || !ctx->dc || !::IntersectRect(&met, &thumb, &area)) return;
        // The target's origin is the corner of the area, so the clipped rectangle is shifted by
        // it.
        TGdiPlusFillRectangle(ctx->dc, color, met.left - area.left, met.top - area.top, met.right - area.left,
                              met.bottom - area.top);
    };
    int start = 0, size = 0;
    if (Shown(vertical)) {
        verticalBarRect = {W + 2, 0, W + 2 + barThickness, H};
        if (ThumbSpan(vertical, H, &start, &size)) {
            verticalThumbRect = {verticalBarRect.left + 2, start, verticalBarRect.left + barThickness - 2, start + size};
            paintThumb(verticalThumbRect);
        } else {
            // An empty rectangle contains no point, so a press cannot grab a thumb left over from
            // an earlier paint.
            verticalThumbRect = {};
        }
    }
    if (Shown(horizontal)) {
        horizontalBarRect = {0, H + 2, W, H + 2 + barThickness};
        if (ThumbSpan(horizontal, W, &start, &size)) {
            horizontalThumbRect = {start, horizontalBarRect.top + 2, start + size, horizontalBarRect.top + barThickness - 2};
            paintThumb(horizontalThumbRect);
        } else {
            horizontalThumbRect = {};
        }
    }
}

// Finds what lies under the point, remembers it in hitCode for the button handlers, and changes
// the answer so that presses arrive where this class handles them. A button counts when its
// drawing contains the point or the incoming answer already names it.
void TWnd::OnNcHitTest(int x, int y, LRESULT* result) {
    POINT pt = {x, y};
    ::ScreenToClient(hwnd, &pt);
    TDrawManager& dm = DrawManager();
    const LRESULT answer = *result;
    int code;
    if ((closeId && dm.PtIn(closeId, pt)) || answer == HTCLOSE)
        code = HTCLOSE;
    else if ((maxId && dm.PtIn(maxId, pt)) || answer == HTMAXBUTTON)
        code = HTMAXBUTTON;
    else if ((minId && dm.PtIn(minId, pt)) || answer == HTMINBUTTON)
        code = HTMINBUTTON;
    else if (textId && dm.PtIn(textId, pt) && answer == HTCAPTION)
        code = HTCAPTION;
    else if (Shown(vertical) && ::PtInRect(&verticalBarRect, pt))
        code = kHitVerticalBar;
    else if (Shown(horizontal) && ::PtInRect(&horizontalBarRect, pt))
        code = kHitHorizontalBar;
    else
        code = static_cast<int>(answer);
    // States and repaints change only when the target does, so moving within one button costs
    // nothing. Both the button left and the one entered are repainted.
    if (code != hitCode) {
        const int old = hitCode;
        hitCode = code;
        if (int id = ButtonId(old)) dm.SetState(id, 0);
        if (int id = ButtonId(code)) dm.SetState(id, kStateHover);
        for (int c : {old, code})
            if (ButtonId(c)) {
                buttonLit = 1;
                RepaintButton(c);
            }
    }
    // HTCLIENT brings button clicks to OnLButtonDown and OnLButtonUp instead of the system's
    // caption tracking. HTBORDER keeps the bars non-client, so their presses reach
    // OnNcLButtonDown.
    if (IsButtonCode(code))
        *result = HTCLIENT;
    else if (code == kHitVerticalBar || code == kHitHorizontalBar)
        *result = HTBORDER;
}

void TWnd::OnLButtonDown(UINT, int, int) {
    if (pressed) return;
    pressed = 1;
    if (int id = ButtonId(hitCode)) {
        DrawManager().SetState(id, kStatePressed);
        RepaintButton(hitCode);
    }
}

void TWnd::OnLButtonUp(UINT, int x, int y) {
    if (pressed) {
        pressed = 0;
        const int id = ButtonId(hitCode);
        // A release outside the button cancels the click.
        if (id && DrawManager().PtIn(id, POINT{x, y})) {
            // The command is posted, so a close cannot destroy this object while the handler still
            // has work to do.
            WPARAM command = hitCode == HTCLOSE ? SC_CLOSE
                             : hitCode == HTMINBUTTON ? SC_MINIMIZE
                             : ::IsZoomed(hwnd) ? SC_RESTORE
                                                : SC_MAXIMIZE;
            ::PostMessageW(hwnd, WM_SYSCOMMAND, command, 0);
            RepaintButton(hitCode);
        }
    }
    // dragState is 1 for a vertical drag, 0 for a horizontal one and 2 for none. A drag started in
    // the non-client area can end here because captured mouse input arrives as client messages.
    // The state is cleared before ReleaseCapture, which notifies the window at once.
    const bool dragging = dragState == 0 || dragState == 1;
    dragState = 2;
    if (dragging) ::ReleaseCapture();
}

void TWnd::OnMouseHover(UINT, int, int) {
    if (!pressed && !buttonLit) buttonLit = 1;
}

void TWnd::ResetAfterLeave() {
    pressed = buttonLit = 0;
    if (int id = ButtonId(hitCode)) {
        DrawManager().SetState(id, 0);
        // RepaintButton needs the old code, while hitCode must be 0 so that returning to the same
        // button counts as a change and lights it again.
        const int code = hitCode;
        hitCode = 0;
        RepaintButton(code);
    }
}

void TWnd::OnNcLButtonDown(UINT, int x, int y) {
    POINT pt = {x, y};
    ::ScreenToClient(hwnd, &pt);
    RECT client;
    ::GetClientRect(hwnd, &client);
    dragState = 2;
    // A press on the track moves the page toward the point; a press on the thumb starts a drag.
    auto press = [&](SCROLLINFO& si, const RECT& thumb, int at, int length, int thumbStart, int dragCode,
                     bool verticalBar) {
        if (::PtInRect(&thumb, pt)) {
            dragState = dragCode;
        } else {
            int p = 0;
            if (PositionAt(si, at, length, &p)) {
                const int64_t page = si.nPage, pos = si.nPos;
                // With nMax 1000, page 100 and position 200, a press at 600 moves to 500 and a
                // press at 50 moves to 50. Points from 200 to 300 leave the position alone.
                if (p > pos + page)
                    si.nPos = static_cast<int>(std::min<int64_t>(p - page, static_cast<int64_t>(si.nMax) - page));
                else if (p < pos)
                    si.nPos = std::max(p, 0);
            }
            PostScroll(verticalBar);
        }
        // Keeps the gripped spot under the cursor: a press at 120 on a thumb starting at 100
        // stores 20, so dragging to 150 puts the start at 130.
        grabOffset = at - thumbStart;
    };
    if (Shown(vertical) && ::PtInRect(&verticalBarRect, pt))
        press(vertical, verticalThumbRect, pt.y, client.bottom, verticalThumbRect.top, 1, true);
    else if (Shown(horizontal) && ::PtInRect(&horizontalBarRect, pt))
        press(horizontal, horizontalThumbRect, pt.x, client.right, horizontalThumbRect.left, 0, false);
    // Capture keeps the drag going when the cursor leaves the window.
    if (dragState == 0 || dragState == 1) ::SetCapture(hwnd);
}

void TWnd::OnNcLButtonUp(UINT, int, int) {
    if (dragState == 0 || dragState == 1) ::ReleaseCapture();
    dragState = 2;
}

void TWnd::OnMouseMove(UINT, int x, int y) {
    if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) return;
    RECT client;
    ::GetClientRect(hwnd, &client);
    auto drag = [&](SCROLLINFO& si, int at, int length, bool verticalBar) {
        // clamp needs its upper bound to be no less than the lower, hence the max for a negative
        // length.
        const int d = std::clamp(at - grabOffset, 0, std::max(length, 0));
        int p = 0;
        if (!PositionAt(si, d, length, &p)) return;
        // The last position leaves a full page visible: with nMax 1000 and page 100, dragging to
        // the very end gives 900, not 1000.
        p = static_cast<int>(std::min<int64_t>(p, static_cast<int64_t>(si.nMax) - si.nPage));
        // Mouse moves too small to change the position post nothing.
        if (p == si.nPos) return;
        si.nPos = p;
        PostScroll(verticalBar);
    };
    // Shown is asked again because the range can change in mid-drag and hide the bar.
    if (dragState == 1 && Shown(vertical))
        drag(vertical, y, client.bottom, true);
    else if (dragState == 0 && Shown(horizontal))
        drag(horizontal, x, client.right, false);
}

// Uses only the sign of distance; a step is a twentieth of the range. For 0 to 1000 with page 100,
// scrolling down from 880 stops at 900, not 930. The horizontal bar moves only when no vertical
// one is shown.
void TWnd::OnMouseWheel(UINT, int distance, int, int) {
    auto wheel = [&](SCROLLINFO& si, bool verticalBar) {
        const int64_t step = (static_cast<int64_t>(si.nMax) - si.nMin) / 20;
        const int64_t pos = si.nPos, last = static_cast<int64_t>(si.nMax) - si.nPage;
        int64_t next = pos;
        if (distance < 0 && pos < si.nMax)
            next = std::min(pos + step, last);
        else if (distance > 0 && pos > 0)
            next = std::max<int64_t>(pos - step, 0);
        if (next == pos) return;
        si.nPos = static_cast<int>(next);
        PostScroll(verticalBar);
    };
    if (Shown(vertical))
        wheel(vertical, true);
    else if (Shown(horizontal))
        wheel(horizontal, false);
}

int TWnd::SetScrollBar(int bar, const SCROLLINFO* info) {
    SCROLLINFO* si = Bar(bar);
    if (!si || !info) return 0;
    const bool wasShown = Shown(*si);
    // Range and page are stored before the positions, so a call that sets all of them limits the
    // positions by the new values.
    if (info->fMask & SIF_RANGE) {
        si->nMin = info->nMin;
        si->nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) si->nPage = info->nPage;
    const int64_t last = static_cast<int64_t>(si->nMax) - si->nPage;
    // Limits from above only: with nMax 1000 and page 100, 950 becomes 900. When the page covers
    // nMax the value passes unchanged.
    auto cut = [&](int v) { return si->nMax > static_cast<int64_t>(si->nPage) ? static_cast<int>(std::min<int64_t>(v, last)) : v; };
    if (info->fMask & SIF_POS) si->nPos = cut(info->nPos);
    if (info->fMask & SIF_TRACKPOS) si->nTrackPos = cut(info->nTrackPos);
    // Only appearing or disappearing alters the client area, so only then is the frame
    // recalculated, which leads back to OnNcCalcSize.
    if (Shown(*si) != wasShown) {
        if (!Shown(*si)) si->nPos = si->nTrackPos = 0;
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, kFrameFlags);
    }
    return 0;
}

BOOL TWnd::GetScrollBar(int bar, SCROLLINFO* info) {
    SCROLLINFO* si = Bar(bar);
    // The caller must set cbSize exactly; fields not named in fMask keep their contents.
    if (!si || !info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = si->nMin;
        info->nMax = si->nMax;
    }
    if (info->fMask & SIF_PAGE) info->nPage = si->nPage;
    if (info->fMask & SIF_POS) info->nPos = si->nPos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = si->nTrackPos;
    return TRUE;
}

// Repaints but posts no scroll message, so a scroll handler can call it without triggering itself.
int TWnd::SetScrollBarPos(int bar, int pos) {
    SCROLLINFO* si = Bar(bar);
    if (!si) return 0;
    const int previous = si->nPos;
    si->nPos = pos;
    if (previous != pos) TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0);
    return previous;
}

void TWnd::InvalidateFrame() {
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER)) return;
    // In client coordinates the window's left and top edges are usually negative. All four strips
    // are invalidated before a single present.
    const RECT w = WindowRectInClient(hwnd);
    const int f = ::GetSystemMetrics(SM_CXFRAME);
    const RECT strips[4] = {{w.left, w.top, w.left + f, w.bottom},
                            {w.right - f, w.top, w.right, w.bottom},
                            {w.left, w.top, w.right, w.top + f},
                            {w.left, w.bottom - f, w.right, w.bottom}};
    for (const RECT& r : strips)
        ::SendMessageW(hwnd, TM_INVALIDATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&r));
    SendPresent(hwnd);
}

void TWnd::OnActivate(UINT state, HWND, BOOL) {
    if (borderId) DrawManager().SetState(borderId, state == WA_ACTIVE || state == WA_CLICKACTIVE ? 0 : 8);
    InvalidateFrame();
    // InvalidateFrame returns early for a window without a border, so this present covers that
    // case.
    if (::IsWindow(hwnd) && ::IsWindowVisible(hwnd) && !RootLayered()) SendPresent(hwnd);
}

BOOL TWnd::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);  // the base's focus change runs other windows' code
    if (TSub::PreFilter(msg, wParam, lParam, result)) return TRUE;
    // Under a layered root this filter presents nothing and swallows nothing.
    if (!alive() || RootLayered()) return FALSE;
    switch (msg) {
    case WM_ERASEBKGND:
        SendPresent(hwnd);
        *result = 1;
        // Answering 1 here claims the background as erased and stops the default erase; the
        // activation messages below go on to their normal handling.
        return TRUE;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        SendPresent(hwnd);
        return FALSE;
    default:
        return FALSE;
    }
}

void TWnd::RepaintWithShadow() {
    TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0);
    if (FindSub(hwnd, SUB_SHADOW)) TDoInvalidateShadow(hwnd);
}

void TWnd::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive() || !::IsWindow(hwnd)) return;
    switch (msg) {
    case WM_CREATE: {
        wchar_t name[16] = {};
        ::GetClassNameW(hwnd, name, 16);
        // A dialog has no controls yet at WM_CREATE, so its repaint waits for WM_INITDIALOG. A
        // longer class name is cut to 15 characters and still compares as different.
        if (::lstrcmpiW(name, L"#32770") != 0) RepaintWithShadow();
        break;
    }
    case WM_INITDIALOG: RepaintWithShadow(); break;
    // The system's move or size loop may have taken the button release, so no drag is left
    // pending.
    case WM_EXITSIZEMOVE:
        dragState = 2;
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE: ResetAfterLeave(); break;
    default: break;
    }
}

void TWndSetVirCap(HWND wnd) {
    if (TWnd* skin = FindTWnd(wnd)) skin->SetVirtualCaption();
}
