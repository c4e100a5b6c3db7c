// Move and resize grips: the shared ring pop-up, the zone test, the ring picture, dragging and release.
#include "TSubMoveSize.h"

#include <algorithm>

#include "AppTheme.h"
#include "Module.h"
#include "Raii.h"
#include "TSubAdap.h"
#include "TSubHdc.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"
#include "WindowUtils.h"

namespace {

const wchar_t kPopupClass[] = L"MoveResizeWnd";
const UINT_PTR kShowTimer = 112322;
const UINT kShowDelay = 100;
// Almost invisible, but the ring still catches the mouse where the platform hit-tests by alpha.
const DWORD kRingArgb = 0x01000000;

// Library-wide state of the grips; user-interface thread only.
struct GripState {
    HWND popup = nullptr;     // the one pop-up of the process
    int live = 0;             // live grips objects, the pop-up's own included
    HWND target = nullptr;    // the window whose edges the pop-up serves
    HWND timerWnd = nullptr;  // the window whose show timer runs
    bool releasing = false;   // a release is moving or sizing windows itself
    // What the pop-up shows now: a hit test that finds the same frame for the same target repaints nothing.
    struct Painted {
        // The target's rectangle is part of the key because MakeRingPicture draws the outline only
        // when frame and target differ: the same frame needs another picture once the target has
        // moved there.
        HWND popup, target;
        RECT frame, targetRect;
    } painted = {};
    WindowObjectMap<TSubMoveSize> map;
};

GripState& State() {
    static auto* state = new GripState;
    return *state;
}

// The current target's object; null when the target or its object has gone.
TSubMoveSize* TargetObject() {
    HWND t = State().target;
    return t && ::IsWindow(t) ? FindTSubMoveSize(t) : nullptr;
}

// Compares the window's top with its own client origin. With the window at y 100 and the client
// area at y 130, the converted top is -30. Even a thin top border gives true.
bool HasCaptionArea(HWND wnd) {
    RECT r = WindowScreenRect(wnd);
    TScreenToClient(wnd, &r);
    return r.top < 0;
}

// A child whose frame must stay inside its parent: one without auto-fit (auto-fit grows the parent instead).
bool KeptInsideParent(HWND wnd) { return TIsChildWnd(wnd) && ::GetParent(wnd) && !FindTSubAdap(wnd); }

// Moves `frame` back inside the parent's window rectangle, each passed edge to 1 pixel inside; the shift.
POINT KeepInsideParent(HWND wnd, RECT* frame) {
    // Right and bottom are corrected before left and top, so a frame larger than the parent ends
    // up aligned at its left and top. In a parent spanning 0 to 500, a frame at 450 to 550 shifts
    // by -51 to 399 to 499. Touching the edge exactly causes no shift.
    POINT shift = {0, 0};
    if (!KeptInsideParent(wnd)) return shift;
    const RECT p = WindowScreenRect(::GetParent(wnd));
    if (frame->right > p.right) shift.x = -(frame->right - p.right + 1);
    if (frame->bottom > p.bottom) shift.y = -(frame->bottom - p.bottom + 1);
    ::OffsetRect(frame, shift.x, shift.y);
    int dx = 0, dy = 0;
    if (frame->left < p.left) dx = p.left - frame->left + 1;
    if (frame->top < p.top) dy = p.top - frame->top + 1;
    ::OffsetRect(frame, dx, dy);
    shift.x += dx;
    shift.y += dy;
    return shift;
}

// A share of the frame's width, but at least two grips: with a grip of 7 and a divisor of 10, a
// width of 300 gives 30 and a width of 100 gives 14.
int HandleWidth(int frameWidth, int g, int divisor) { return std::max(2 * g, frameWidth / divisor); }

// The timer may belong to a window other than the caller's, so it is stopped through the recorded
// handle. A window that has gone only needs the record cleared.
void StopShowTimer() {
    GripState& s = State();
    if (s.timerWnd && ::IsWindow(s.timerWnd)) ::KillTimer(s.timerWnd, kShowTimer);
    s.timerWnd = nullptr;
}

void ShowPopupNow() {
    StopShowTimer();
    HWND p = State().popup;
    if (!p || !::IsWindow(p)) return;
    ::SetWindowPos(p, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    ::ShowWindow(p, SW_SHOWNOACTIVATE);
}

void HidePopup() {
    StopShowTimer();
    HWND p = State().popup;
    if (p && ::IsWindow(p) && ::IsWindowVisible(p))
        ::SetWindowPos(p, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// With this style a layered window lets the mouse through to the windows below it. The style is
// written only when it changes, since ShowFrame comes here on repeated hit tests.
void SetMouseTransparent(HWND popup, bool transparent) {
    const LONG ex = ::GetWindowLongW(popup, GWL_EXSTYLE);
    const LONG want = transparent ? (ex | WS_EX_TRANSPARENT) : (ex & ~WS_EX_TRANSPARENT);
    if (want != ex) ::SetWindowLongW(popup, GWL_EXSTYLE, want);
}

// The target's caption-button rectangles placed on a frame: kept at their distance from the frame's
// top-right corner, since the buttons sit at the right end of the caption.
void CaptionButtonsOnFrame(HWND target, const RECT& frame, RECT out[3]) {
    RECT close, max, min;
    TGetCaptionButtonRects(target, &close, &max, &min, nullptr);
    const RECT t = WindowScreenRect(target);
    // The results are relative to the frame's corner, not the screen. For a target whose right
    // edge is at 810 and a button at 760 to 800, a frame 500 wide puts the button at 450 to 490,
    // still 10 from the right. Empty rectangles pass unchanged and are skipped by MakeRingPicture.
    const int width = frame.right - frame.left;
    const RECT rects[3] = {close, max, min};
    for (int i = 0; i < 3; ++i) {
        out[i] = rects[i];
        if (!::IsRectEmpty(&out[i])) ::OffsetRect(&out[i], width - t.right, -t.top);
    }
}

}  // namespace

// Each side is the measured distance between window and client area, raised to the minimum where
// it is thinner. With a minimum of 7, a 30-pixel caption gives a top of 30 and a 1-pixel left
// border gives 7. Without a valid window each side is the minimum.
GripBorders TargetBorders(HWND target, int minimum) {
    GripBorders b = {minimum, minimum, minimum, minimum};
    if (!target || !::IsWindow(target)) return b;
    const RECT w = WindowScreenRect(target);
    RECT c = {};
    ::GetClientRect(target, &c);
    POINT o = {0, 0};
    ::ClientToScreen(target, &o);
    b.left = std::max<int>(minimum, o.x - w.left);
    b.top = std::max<int>(minimum, o.y - w.top);
    b.right = std::max<int>(minimum, w.right - (o.x + c.right));
    b.bottom = std::max<int>(minimum, w.bottom - (o.y + c.bottom));
    return b;
}

TSubMoveSize* FindTSubMoveSize(HWND wnd) { return State().map.Find(wnd); }

TSub* NewSubMoveSize() { return new TSubMoveSize; }

HWND MoveResizePopup() {
    HWND p = State().popup;
    return p && ::IsWindow(p) ? p : nullptr;
}

// Answers null when the recorded target has lost its grips object, even if the handle is still
// stored.
HWND MoveSizeTarget() { return TargetObject() ? State().target : nullptr; }

int LiveMoveSizeObjects() { return State().live; }

HWND EnsureMoveResizePopup() {
    GripState& s = State();
    // A handle whose window has gone is dropped and a new pop-up made, so callers should ask here
    // each time rather than keep the handle.
    if (s.popup && ::IsWindow(s.popup)) return s.popup;
    s.popup = nullptr;
    HINSTANCE module = classlib::LibraryModule();
    if (!TRegisterClass(kPopupClass, module, ::DefWindowProcW)) return nullptr;
    HWND p = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, L"", WS_POPUP, 0, 0, 0,
                               0, nullptr, nullptr, module, nullptr);
    if (!p) return nullptr;
    // Stored before its own object attaches, so that attaching does not make a second pop-up.
    s.popup = p;
    // The new pop-up has no picture yet, so the old key must not make PaintFrame skip its first
    // paint.
    s.painted = {};
    auto* own = new TSubMoveSize;
    // Set before Attach because OnAttach reads it to decide whether a pop-up has to be made. Once
    // attached, the object is deleted at the window's WM_NCDESTROY.
    own->popupOwn_ = true;
    if (!own->Attach(p, TSubWndProc)) delete own;
    return p;
}

// ---- TSubMoveSize ----

TSubMoveSize::TSubMoveSize() {
    typeId = SUB_MOVESIZE;
    ++State().live;
}

TSubMoveSize::~TSubMoveSize() {
    GripState& s = State();
    s.map.Leave(hwnd, this);
    if (hwnd && s.timerWnd == hwnd) s.timerWnd = nullptr;
    // A ring left without its target would serve nobody, so it is hidden along with the record.
    if (hwnd && s.target == hwnd) {
        s.target = nullptr;
        HidePopup();
    }
    --s.live;
    if (popupOwn_) {
        // The pop-up is going (its object leaves at its WM_NCDESTROY); it never destroys itself.
        if (s.popup == hwnd) s.popup = nullptr;
        return;
    }
    // One remaining object is the pop-up's own. With two gripped windows the count is 3; it drops
    // to 2 and then 1 as they go, and at 1 the pop-up is destroyed, which deletes its object and
    // brings the count to 0.
    if (s.live <= 1 && s.popup) {
        // Cleared first, so that nothing reaches the pop-up while it is being destroyed.
        HWND p = s.popup;
        s.popup = nullptr;
        s.target = nullptr;
        if (::IsWindow(p)) ::DestroyWindow(p);
    }
}

BOOL TSubMoveSize::OnAttach() {
    TSub::OnAttach();
    if (!popupOwn_) EnsureMoveResizePopup();
    State().map.Enter(hwnd, this);
    return TRUE;
}

BOOL TSubMoveSize::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (popupOwn_) {
        // The pop-up never takes the activation or the focus from the window it serves.
        if (msg == WM_MOUSEACTIVATE) {
            *result = MA_NOACTIVATE;
            return 1;
        }
        if (msg == WM_LBUTTONDOWN) return 0;
    }
    return TSub::PreFilter(msg, wParam, lParam, result);
}

// Works in screen coordinates, and the order of the tests decides overlaps: corners, the centred
// move handle, the caption, then the plain edges. With a 400 x 300 frame at 0,0 and borders and
// grip of 7, (5,3) is the top-left corner, (200,3) the move handle, (100,3) the top edge, and
// (200,150) returns ownAnswer.
int TSubMoveSize::ZoneAt(const RECT& f, POINT p, int ownAnswer) const {
    HWND target = State().target;
    // The sizes come from the target's object, since the pop-up runs this test on the target's
    // behalf. Without a target the object's own grip size serves for all four borders.
    const TSubMoveSize* t = TargetObject();
    const int g = t ? t->gripSize : gripSize;
    const GripBorders b = TargetBorders(t ? target : nullptr, g);
    const bool caption = t && HasCaptionArea(target);
    const int x = p.x, y = p.y;
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    const bool leftBand = within(x, f.left, f.left + b.left);
    const bool rightBand = within(x, f.right - b.right, f.right);
    // The top corners are only one grip high, not as high as the caption, so the rest of the
    // caption's height stays free for moving. The bottom corners use the full bottom border.
    const bool topCorner = y > f.top && y <= f.top + g;
    const bool bottomCorner = y > f.bottom - b.bottom && y <= f.bottom;
    if (leftBand && topCorner) return HTTOPLEFT;
    if (rightBand && topCorner) return HTTOPRIGHT;
    if (leftBand && bottomCorner) return HTBOTTOMLEFT;
    if (rightBand && bottomCorner) return HTBOTTOMRIGHT;
    const int w = f.right - f.left, hw = HandleWidth(w, g, 10);
    // The handle is centred on the top border: a 400-pixel frame gives a width of 40 starting at
    // 180.
    const int hl = f.left + (w - hw) / 2;
    if (x >= hl && x < hl + hw && y >= f.top && y < f.top + b.top) return HTCAPTION;
    // The first grip's height of a caption still resizes and the rest moves: with a 30-pixel
    // caption and a grip of 7, rows 7 to 29 give HTCAPTION and the rows above fall through to
    // HTTOP.
    if (caption && x >= f.left + b.left && x <= f.right - b.right && y >= f.top + g && y < f.top + b.top)
        return HTCAPTION;
    if (leftBand) return HTLEFT;
    if (rightBand) return HTRIGHT;
    if (within(y, f.top, f.top + g)) return HTTOP;
    if (within(y, f.bottom - b.bottom, f.bottom)) return HTBOTTOM;
    return ownAnswer;
}

void TSubMoveSize::RunZoneTest(const RECT& frame, POINT pt, LRESULT answer) {
    // Kept in the object because OnSetCursor, OnMouseMove and SizeFrame read the zone later
    // without testing again.
    hitCode = ZoneAt(frame, pt, static_cast<int>(answer));
    const TSubMoveSize* t = TargetObject();
    // A plain client hit keeps the ring only when the target allows both dragging by its client
    // area and grips over it.
    const bool overClient = t && t->clientDrag && t->gripsOverClient;
    if (hitCode == HTNOWHERE || (hitCode == HTCLIENT && !overClient) || !t)
        HideFrame();
    else
        ShowFrame(TRUE, WindowScreenRect(State().target));
}

void TSubMoveSize::OnNcHitTest(int x, int y, LRESULT* result) {
    const POINT pt = {x, y};
    if (popupOwn_) {
        // No test during a drag: the zone chosen at the press must hold until release, or a resize
        // could turn into a move halfway.
        if (!dragging_) RunZoneTest(WindowScreenRect(hwnd), pt, *result);
        return;
    }
    const LRESULT answer = *result;
    // The window's own frame answer is enough to show the ring: at once over the caption, after
    // the delay over a border.
    if (answer == HTCAPTION || answer == HTBORDER || (answer >= HTLEFT && answer <= HTBOTTOMRIGHT)) {
        State().target = hwnd;
        ShowFrame(answer != HTCAPTION, WindowScreenRect(hwnd));
    } else if (answer == HTCLIENT) {
        // With a non-client top, the client area is not treated as an edge. Without one, the edges
        // lie inside the client area, so the zone test has to find them there.
        if (HasCaptionArea(hwnd)) {
            HideFrame();
            return;
        }
        // Recorded before the test, because ZoneAt and RunZoneTest read the target's settings
        // through the shared state.
        State().target = hwnd;
        RunZoneTest(WindowScreenRect(hwnd), pt, answer);
    } else {
        HideFrame();
    }
}

void TSubMoveSize::ShowFrame(BOOL delayed, RECT frame) {
    HWND popup = EnsureMoveResizePopup();
    if (!popup) return;
    const TSubMoveSize* t = TargetObject();
    SetMouseTransparent(popup, t && t->onlyShow);
    if (t) KeepInsideParent(State().target, &frame);
    // Painted while still hidden or waiting for the timer, so the pop-up already has its place and
    // picture when it appears.
    PaintFrame(frame);
    if (!delayed) {
        ShowPopupNow();
    } else if (!::IsWindowVisible(popup) && State().timerWnd != hwnd) {
        // The delay runs from the first hit test near an edge: hit tests keep coming while the mouse rests
        // (mouse tracking asks for them too), and restarting the timer on each would never show the ring.
        GripState& s = State();
        // There is one show timer for all gripped windows, so starting it here takes it away from
        // the window that had it.
        if (s.timerWnd && ::IsWindow(s.timerWnd)) ::KillTimer(s.timerWnd, kShowTimer);
        s.timerWnd = hwnd;
        ::SetTimer(hwnd, kShowTimer, kShowDelay, nullptr);
    }
}

void TSubMoveSize::HideFrame() {
    ::KillTimer(hwnd, kShowTimer);
    if (State().timerWnd == hwnd) State().timerWnd = nullptr;
    HidePopup();
}

void TSubMoveSize::OnTimer(UINT_PTR id) {
    if (id != kShowTimer) return;
    ::KillTimer(hwnd, kShowTimer);
    // A tick left over from a window that no longer owns the timer is ignored.
    if (State().timerWnd == hwnd) ShowPopupNow();  // clears timerWnd
}

// Returns a picture and a region in frame-relative coordinates, both owned by the caller. On
// failure it returns null and leaves the region null.
HDC MakeRingPicture(const RECT& frame, HRGN* ringRegion) {
    if (ringRegion) *ringRegion = nullptr;
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    raii::SurfaceDc dc(TCreateColorHDC(State().popup, w, h, kRingArgb));
    if (!dc) return nullptr;
    HWND target = State().target;
    const TSubMoveSize* t = TargetObject();
    const int g = t ? t->gripSize : 7;
    raii::Region ring(::CreateRectRgn(0, 0, w, h));
    if (t) {
        const GripBorders b = TargetBorders(target, g);
        // The first entry is the interior and the other three receive the caption buttons. A 400 x
        // 300 frame with borders of 7 clears 7,7 to 393,293. Each cleared area also leaves the
        // region, so picture and mouse area match.
        RECT cleared[4] = {{b.left, b.top, w - b.right, h - b.bottom}};
        CaptionButtonsOnFrame(target, frame, cleared + 1);
        for (const RECT& r : cleared) {
            if (r.right <= r.left || r.bottom <= r.top) continue;
            TZeroMemHDC(dc.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
            raii::Region hole(::CreateRectRgn(r.left, r.top, r.right, r.bottom));
            if (ring && hole) ::CombineRgn(ring.get(), ring.get(), hole.get(), RGN_DIFF);
        }
    }
    // Nothing dragged yet: the handle stays as faint as the ring; otherwise handle and outline show.
    const RECT current = t ? WindowScreenRect(target) : RECT{};
    // During a drag the frame runs ahead of the target, so a difference between the two means
    // there is something to show.
    if (!::EqualRect(&frame, &current)) {
        const int hw = HandleWidth(w, g, 7), hl = (w - hw) / 2;
        const DWORD colour = GetAppColor();
        TGdiPlusFillRectangle(dc.get(), colour, hl, 0, hl + hw, g);
        TGdiPlusDrawRectange(dc.get(), colour, 2, 0, 0, w, h, RECT{});
    }
    if (ringRegion) *ringRegion = ring.release();
    return dc.release();
}

void TSubMoveSize::PaintFrame(RECT frame) {
    GripState& s = State();
    HWND popup = s.popup;
    if (!popup || !::IsWindow(popup)) return;
    // Compared with the last painted state because hit tests repeat while the mouse rests, and
    // each repaint builds a full-size picture.
    const GripState::Painted now = {popup, s.target, frame, s.target ? WindowScreenRect(s.target) : RECT{}};
    const GripState::Painted& was = s.painted;
    if (was.popup == now.popup && was.target == now.target && ::EqualRect(&was.frame, &now.frame) &&
        ::EqualRect(&was.targetRect, &now.targetRect))
        return;
    HRGN rawRing = nullptr;
    raii::SurfaceDc dc(MakeRingPicture(frame, &rawRing));
    // Owned from here on, so the early return below frees it. After a successful SetWindowRgn the
    // system owns the region, hence the release there.
    raii::Region ring(rawRing);
    if (!dc) return;
    // The update also moves and sizes the pop-up. MoveFrame, SizeFrame and ReleaseDrag rely on
    // this: they read the dragged frame back from the pop-up's window rectangle.
    POINT pos = {frame.left, frame.top}, source = {0, 0};
    SIZE size = {frame.right - frame.left, frame.bottom - frame.top};
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(popup, nullptr, &pos, &size, dc.get(), &source, 0, &bf, ULW_ALPHA);
    // The platform may hit-test a layered window by its rectangle rather than its alpha: the region keeps
    // the cleared interior and caption buttons out of the pop-up, so that they stay clickable.
    if (ring && ::SetWindowRgn(popup, ring.get(), FALSE)) ring.release();
    // Recorded only after a picture was made, so a failed attempt is tried again at the next call.
    s.painted = now;
}

void TSubMoveSize::MoveFrame(int x, int y) {
    // The step since the last call, not since the press, because the rectangle read below already
    // contains the earlier steps.
    const POINT d = {x - dragPoint.x, y - dragPoint.y};
    if (!d.x && !d.y) return;
    RECT r = WindowScreenRect(hwnd);
    ::OffsetRect(&r, d.x, d.y);
    // A child's frame stays inside its parent; the point keeps its grip on the frame.
    const POINT shift = KeepInsideParent(State().target, &r);
    PaintFrame(r);
    // If the pointer asks for 30 pixels and the parent's edge gives back 10, the drag point
    // advances by 20, as the frame did.
    dragPoint = {x + shift.x, y + shift.y};
}

void TSubMoveSize::SizeFrame(int x, int y) {
    const POINT d = {x - dragPoint.x, y - dragPoint.y};
    RECT r = WindowScreenRect(hwnd);
    const TSubMoveSize* t = TargetObject();
    // The smallest width and height a resize may reach: two grips, 14 pixels with a grip of 7.
    const int g = t ? t->gripSize : gripSize, least = 2 * g;
    POINT next = {x, y};
    // Moves one edge by the drag; an edge stopped by its limit keeps the limit as the drag's coordinate.
    auto edge = [](bool moves, LONG& at, int by, LONG limit, bool limitIsMaximum, LONG& stored) {
        // With left at 100, right at 200 and a minimum of 14, a drag of 120 to the right stops the
        // left edge at 186 and stores 186 as the drag coordinate. The edge then stays put until
        // the pointer comes back past 186.
        if (!moves) return;
        at += by;
        if (limitIsMaximum ? at > limit : at < limit) stored = at = limit;
    };
    const int c = hitCode;
    edge(c == HTLEFT || c == HTTOPLEFT || c == HTBOTTOMLEFT, r.left, d.x, r.right - least, true, next.x);
    edge(c == HTRIGHT || c == HTTOPRIGHT || c == HTBOTTOMRIGHT, r.right, d.x, r.left + least, false, next.x);
    edge(c == HTTOP || c == HTTOPLEFT || c == HTTOPRIGHT, r.top, d.y, r.bottom - least, true, next.y);
    edge(c == HTBOTTOM || c == HTBOTTOMLEFT || c == HTBOTTOMRIGHT, r.bottom, d.y, r.top + least, false, next.y);
    HWND target = State().target;
    if (t && KeptInsideParent(target)) {
        // Each edge stays 1 pixel inside the parent, like a moved frame.
        const RECT p = WindowScreenRect(::GetParent(target));
        r.left = std::max<LONG>(r.left, p.left + 1);
        r.top = std::max<LONG>(r.top, p.top + 1);
        r.right = std::min<LONG>(r.right, p.right - 1);
        r.bottom = std::min<LONG>(r.bottom, p.bottom - 1);
    }
    dragPoint = next;
    // If the parent's limits leave less than the minimum, nothing is painted and the pop-up keeps
    // its last rectangle.
    if (r.right - r.left >= least && r.bottom - r.top >= least) PaintFrame(r);
}

void TSubMoveSize::OnLButtonDown(UINT keys, int x, int y) {
    POINT pt = {x, y};
    ::ClientToScreen(hwnd, &pt);
    if (popupOwn_) {
        ::SetCapture(hwnd);
        dragPoint = pt;
        // ReleaseDrag compares the final frame with this one to tell a move from a resize.
        startRect = WindowScreenRect(hwnd);
        dragging_ = true;
    } else if (clientDrag) {
        ::SetCapture(hwnd);
        dragPoint = pt;
        clientDragging_ = true;
        // The client drag belongs to the window itself, but the ring that shows it is the shared
        // pop-up, which has to know whom it serves.
        State().target = hwnd;
    }
}

void TSubMoveSize::OnMouseMove(UINT keys, int x, int y) {
    POINT pt = {x, y};
    ::ClientToScreen(hwnd, &pt);
    if (popupOwn_) {
        if (!dragging_ || !(keys & MK_LBUTTON) || !::IsWindowVisible(hwnd) || !TargetObject()) return;
        HWND target = State().target;
        if (KeptInsideParent(target)) {
            const RECT p = WindowScreenRect(::GetParent(target));
            // The right and bottom edges of a rectangle are exclusive, so the last pixel inside is
            // one less. The real cursor is pulled back too, so it cannot run away from the frame.
            const POINT held = {std::clamp<LONG>(pt.x, p.left, p.right - 1), std::clamp<LONG>(pt.y, p.top, p.bottom - 1)};
            if (held.x != pt.x || held.y != pt.y) {
                ::SetCursorPos(held.x, held.y);
                pt = held;
            }
        }
        if (hitCode == HTCAPTION)
            MoveFrame(pt.x, pt.y);
        else
            SizeFrame(pt.x, pt.y);
    } else if (clientDragging_ && ::GetCapture() == hwnd) {
        // The window stays where it is until release, so its rectangle plus the whole distance
        // from the press gives the frame, and dragPoint is left unchanged, unlike in MoveFrame.
        RECT r = WindowScreenRect(hwnd);
        const POINT d = {pt.x - dragPoint.x, pt.y - dragPoint.y};
        if (!d.x && !d.y) return;
        State().target = hwnd;
        ::OffsetRect(&r, d.x, d.y);
        ShowFrame(FALSE, r);
    }
}

void TSubMoveSize::ReleaseDrag() {
    HWND target = State().target;
    TSubMoveSize* t = TargetObject();
    const RECT now = WindowScreenRect(hwnd);
    if (!t) return;
    const bool sized = now.right - now.left != startRect.right - startRect.left ||
                       now.bottom - now.top != startRect.bottom - startRect.top;
    const int dx = now.left - startRect.left, dy = now.top - startRect.top;
    GripState& s = State();
    // Lets the moves below pass CancelRequestedPos, which would otherwise turn them back into a
    // ring.
    s.releasing = true;
    if (!TIsChildWnd(target)) {
        if (sized) {
            // The layered move fails silently for a window that is not layered.
            if (::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_LAYERED)
                TMoveLayered(target, now.left, now.top, now.right - now.left, now.bottom - now.top, TRUE);
            else
                ::SetWindowPos(target, nullptr, now.left, now.top, now.right - now.left, now.bottom - now.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (dx || dy) {
            // A pure move is passed on as a distance, which leaves the window's size alone.
            TMoveWndBy(target, dx, dy, TRUE);
        }
    } else if (!sized && t->mappedWindow && ::IsWindow(t->mappedWindow) && ::IsWindowVisible(t->mappedWindow)) {
        // For a child, a pure move goes to the visible mapped window instead and the target itself
        // is not moved here. A resize still applies to the target.
        if (dx || dy) TMoveWndBy(t->mappedWindow, dx, dy, TRUE);
    } else {
        HWND parent = ::GetParent(target);
        RECT old = {}, placed = now;
        TToParentRect(&old, target);
        TScreenToClient(parent, &placed);
        ::MoveWindow(target, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, FALSE);
        // Moving an auto-fit child can also change its parent's rectangle, so the whole parent is
        // repainted. Otherwise the union of the old and new places is enough, which is needed
        // because MoveWindow was told not to repaint.
        if (::IsWindow(target) && FindTSubAdap(target)) {
            TDoInvalidateAndPaint(parent, 0, 0, 0, 0);
        } else {
            const RECT u = TUnionRect(old, placed);
            TDoInvalidateAndPaint(parent, u.left, u.top, u.right, u.bottom);
        }
    }
    s.releasing = false;
    // The ring follows the window to its new place, without the drag outline.
    if (TargetObject() && ::IsWindowVisible(hwnd)) PaintFrame(WindowScreenRect(s.target));
}

void TSubMoveSize::OnLButtonUp(UINT keys, int x, int y) {
    POINT pt = {x, y};
    ::ClientToScreen(hwnd, &pt);
    if (popupOwn_) {
        if (dragging_) {
            // Cleared before the release work, so that messages sent by the moves are no longer
            // taken for a running drag.
            dragging_ = false;
            ReleaseDrag();
            // The frame as it stands after the release becomes the new baseline.
            startRect = WindowScreenRect(hwnd);
        }
    } else if (clientDragging_ && ::GetCapture() == hwnd) {
        clientDragging_ = false;
        const POINT d = {pt.x - dragPoint.x, pt.y - dragPoint.y};
        if (d.x || d.y) {
            RECT r = WindowScreenRect(hwnd);
            ::OffsetRect(&r, d.x, d.y);
            // The window lands where its frame was shown: a child stays inside its parent.
            KeepInsideParent(hwnd, &r);
            if (HWND parent = TIsChildWnd(hwnd) ? ::GetParent(hwnd) : nullptr) TScreenToClient(parent, &r);
            State().releasing = true;
            ::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
            State().releasing = false;
            dragPoint = pt;
        }
    }
    clientDragging_ = false;
    // Given up last, after the window has been placed, since losing the capture also reaches the
    // WM_CAPTURECHANGED case in PostDispatch.
    if (::IsWindow(hwnd) && ::GetCapture() == hwnd) ::ReleaseCapture();
}

BOOL TSubMoveSize::OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) {
    // Over the pop-up the target's settings count, while hitCode is the pop-up's own from its last
    // hit test.
    const TSubMoveSize* settings = popupOwn_ ? TargetObject() : this;
    const wchar_t* cursor = nullptr;
    switch (hitCode) {
    case HTSYSMENU:
    case HTMENU: cursor = IDC_ARROW; break;
    case HTTOP:
    case HTBOTTOM: cursor = IDC_SIZENS; break;
    case HTLEFT:
    case HTRIGHT: cursor = IDC_SIZEWE; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: cursor = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: cursor = IDC_SIZENESW; break;
    case HTCAPTION: cursor = IDC_SIZEALL; break;
    case HTCLIENT:
        if (settings && settings->gripsOverClient) cursor = IDC_SIZEALL;
        break;
    default: break;
    }
    // For zones without a cursor here, 0 is returned and neither the cursor nor the result is
    // touched.
    if (!cursor) return 0;
    ::SetCursor(::LoadCursorW(nullptr, cursor));
    *result = TRUE;
    return 1;
}

// While the left button is held and the ring is visible, a requested move or resize of the active
// window or its children is refused and shown as a ring frame instead. It works by editing the
// WINDOWPOS that the system reads back after WM_WINDOWPOSCHANGING.
void TSubMoveSize::CancelRequestedPos(WINDOWPOS* pos) {
    GripState& s = State();
    HWND popup = s.popup;
    if (!pos || popupOwn_ || s.releasing || !(::GetKeyState(VK_LBUTTON) & 0x8000)) return;
    if (!popup || !::IsWindowVisible(popup) || !::IsWindowVisible(hwnd)) return;
    if (::GetActiveWindow() != TGetRoot(hwnd)) return;
    // A request that changes neither place nor size, such as a z-order change, goes through.
    if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return;
    // The request is rebuilt in its own coordinates, the parent's client area for a child and the
    // screen for a top-level window, then converted to the screen for the ring. A part flagged as
    // unchanged keeps its current value.
    RECT requested = WindowScreenRect(hwnd);
    if (HWND parent = TIsChildWnd(hwnd) ? ::GetParent(hwnd) : nullptr) TScreenToClient(parent, &requested);
    if (!(pos->flags & SWP_NOMOVE)) ::OffsetRect(&requested, pos->x - requested.left, pos->y - requested.top);
    if (!(pos->flags & SWP_NOSIZE)) {
        requested.right = requested.left + pos->cx;
        requested.bottom = requested.top + pos->cy;
    }
    if (HWND parent = TIsChildWnd(hwnd) ? ::GetParent(hwnd) : nullptr) TClientToScreen(&requested, parent);
    pos->flags |= SWP_NOMOVE | SWP_NOSIZE;
    POINT cursor;
    // The request has been refused by now in either case; the frame appears only when the cursor
    // lies inside the requested rectangle.
    if (::GetCursorPos(&cursor) && ::PtInRect(&requested, cursor)) {
        s.target = hwnd;
        ShowFrame(FALSE, requested);
    }
}

void TSubMoveSize::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_NCDESTROY) {
        // Must be the last use of the object, so this message returns without entering the switch.
        TSub::PostDispatch(msg, wParam, lParam, result);  // deletes this object
        return;
    }
    TSub::PostDispatch(msg, wParam, lParam, result);
    switch (msg) {
    case WM_WINDOWPOSCHANGING: CancelRequestedPos(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_DESTROY:
        // Cleared before hiding, so a window being destroyed is no longer offered as the ring's
        // target.
        if (State().target == hwnd) State().target = nullptr;
        HideFrame();
        break;
    case WM_CLOSE: HideFrame(); break;
    case WM_CONTEXTMENU:
        if (popupOwn_) {
            HideFrame();
            // Relayed as if the user had right-clicked the target itself.
            if (HWND target = TargetObject() ? State().target : nullptr)
                ::PostMessageW(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), lParam);
        }
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE: {
        POINT cursor;
        HWND popup = State().popup;
        // When the ring appears under the mouse, the target receives a leave message. Hiding then
        // would make the ring flicker, so it stays while the cursor is over the pop-up.
        if (!::GetCursorPos(&cursor) || !popup || ::WindowFromPoint(cursor) != popup) HideFrame();
        break;
    }
    case WM_CAPTURECHANGED:
        // Capture lost to another window abandons the drag without moving anything; the flags are
        // what a later button release tests.
        if (reinterpret_cast<HWND>(lParam) != hwnd) dragging_ = clientDragging_ = false;
        break;
    default: break;
    }
}

void TSubMoveSizeClientMove(HWND wnd, BOOL clientDrag, BOOL gripsOverClient) {
    if (TSubMoveSize* s = FindTSubMoveSize(wnd)) {
        s->clientDrag = clientDrag;
        s->gripsOverClient = gripsOverClient;
    }
}

// Takes effect at the next ShowFrame, which makes the pop-up let the mouse through. Without a
// grips object on the window the call does nothing.
void TSubMoveSizeOnlyShow(HWND wnd, BOOL onlyShow) {
    if (TSubMoveSize* s = FindTSubMoveSize(wnd)) s->onlyShow = onlyShow;
}

// ReleaseDrag checks that the stored handle is still a visible window before using it, so it may
// outlive that window. Null ends the mapping.
void TWndMoveMapHWnd(HWND wnd, HWND other) {
    if (TSubMoveSize* s = FindTSubMoveSize(wnd)) s->mappedWindow = other;
}
