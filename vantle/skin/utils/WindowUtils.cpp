// Window tests, rectangle conversions and placement helpers shared by the library and the program.
#include "WindowUtils.h"

#include <algorithm>

#include "VantleApi.h"

BOOL TIsChildWnd(HWND wnd) {
    // The result is the masked style bit, 0x40000000, not 1, so test it for non-zero rather than
    // comparing with TRUE.
    return static_cast<BOOL>(::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD);
}

HWND TGetRoot(HWND wnd) {
    if (!::IsWindow(wnd)) return nullptr;
    HWND current = wnd;
    // Climbs until a window lacks the child style. If the next parent is unusable, the climb stops
    // early and the last window reached is returned, even if it is itself a child.
    while (TIsChildWnd(current)) {
        HWND parent = ::GetParent(current);
        // The desktop and the message-only root have no parent of their own; they are never a root here.
        if (!parent || !::IsWindow(parent) || !::GetAncestor(parent, GA_PARENT)) break;
        current = parent;
    }
    return current;
}

// Reads the style of the root, not of the window passed in, so a child reports its top-level
// window's layering.
BOOL TIsLayered(HWND wnd) {
    HWND root = TGetRoot(wnd);
    if (!root) return 0;
    return static_cast<BOOL>(::GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_LAYERED);
}

BOOL TRegisterClass(const wchar_t* className, HINSTANCE module, WNDPROC proc) {
    if (!className) return FALSE;
    WNDCLASSEXW wc = {sizeof(wc)};
    // An existing class counts as success and keeps its own window procedure; proc is then
    // ignored.
    if (::GetClassInfoExW(module, className, &wc)) return TRUE;
    wc = {sizeof(wc)};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    wc.lpszClassName = className;
    return ::RegisterClassExW(&wc) != 0;
}

namespace {
// Moves the rectangle's top-left corner to where the conversion puts it, keeping its size.
void ConvertCorner(RECT* rect, HWND wnd, BOOL(WINAPI* convert)(HWND, LPPOINT)) {
    if (!rect) return;
    // With a client origin at screen (100, 200), converting {110, 220, 160, 250} to client
    // coordinates moves the corner to (10, 20) and gives {10, 20, 60, 50}.
    POINT p = {rect->left, rect->top};
    convert(wnd, &p);
    ::OffsetRect(rect, p.x - rect->left, p.y - rect->top);
}
}  // namespace

void TScreenToClient(HWND wnd, RECT* rect) { ConvertCorner(rect, wnd, ::ScreenToClient); }

void TClientToScreen(RECT* rect, HWND wnd) { ConvertCorner(rect, wnd, ::ClientToScreen); }

RECT* TToParentRect(RECT* out, HWND wnd) {
    if (!out) return out;
    *out = RECT{};
    if (!::IsWindow(wnd)) return out;
    ::GetWindowRect(wnd, out);
    HWND parent = ::GetParent(wnd);
    if (parent) TScreenToClient(parent, out);
    return out;
}

RECT WindowScreenRect(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return r;
}

RECT TUnionRect(RECT a, RECT b) {
    // Empty rectangles are left out because their coordinates would still count in min and max:
    // {0, 0, 0, 0} would stretch {100, 100, 200, 200} back to the origin.
    bool emptyA = ::IsRectEmpty(&a), emptyB = ::IsRectEmpty(&b);
    if (emptyA && emptyB) return RECT{};
    if (emptyA) return b;
    if (emptyB) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void TMoveWndBy(HWND wnd, int dx, int dy, BOOL repaint) {
    if (!::IsWindow(wnd)) return;
    RECT r;
    ::GetWindowRect(wnd, &r);
    // MoveWindow expects parent client coordinates for a child but screen coordinates for a
    // top-level window. The style is tested first because GetParent can also return the owner of a
    // popup.
    if (TIsChildWnd(wnd)) {
        HWND parent = ::GetParent(wnd);
        if (parent) TScreenToClient(parent, &r);
    }
    ::MoveWindow(wnd, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, repaint);
}

BOOL TGetCaptionButtonRects(HWND wnd, RECT* close, RECT* max, RECT* min, RECT* left) {
    RECT empty = {};
    // Clears every output supplied before the early returns; each pointer may be null.
    for (RECT* r : {close, max, min, left})
        if (r) *r = empty;
    if (!::IsWindow(wnd)) return 0;
    RECT r;
    ::GetWindowRect(wnd, &r);
    POINT origin = {0, 0};
    ::ClientToScreen(wnd, &origin);
    int h = origin.y - r.top;  // the frame above the client area
    if (h <= 0) return 0;
    // Cells are one and a half times as wide as high. With the window's top at 100, its right edge
    // at 800 and the client area starting at y = 130, h is 30 and w is 45: close spans 755 to 800,
    // maximize 710 to 755, minimize 665 to 710.
    int w = h + h / 2;
    LONG style = ::GetWindowLongW(wnd, GWL_STYLE);
    RECT cClose = empty, cMax = empty, cMin = empty;
    if (style & WS_SYSMENU) cClose = RECT{r.right - w, r.top, r.right, r.top + h};
    // Tracks the last cell placed, so without a maximize box the minimize cell moves up beside
    // close.
    RECT edge = cClose;
    if (style & WS_MAXIMIZEBOX) {
        cMax = RECT{edge.left - w, r.top, edge.left, r.top + h};
        edge = cMax;
    }
    if (style & WS_MINIMIZEBOX) cMin = RECT{edge.left - w, r.top, edge.left, r.top + h};
    if (close) *close = cClose;
    if (max) *max = cMax;
    if (min) *min = cMin;
    if (left) *left = RECT{r.left, r.top, r.left + w, r.top + h};
    return 1;
}

RECT* TGetScreenArea(RECT* out) {
    if (!out) return out;
    *out = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    int monitors = ::GetSystemMetrics(SM_CMONITORS);
    for (int i = 0; i < monitors; ++i) {
        DISPLAY_DEVICEW dev = {sizeof(dev)};
        if (!::EnumDisplayDevicesW(nullptr, static_cast<DWORD>(i), &dev, 0)) continue;
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        if (!::EnumDisplaySettingsW(dev.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) continue;
        // A 1280-wide monitor placed at x = 1920 beside a 1920-wide primary extends the right edge
        // to 3200.
        out->right = std::max<LONG>(out->right, mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth));
        out->bottom = std::max<LONG>(out->bottom, mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight));
    }
    HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", L"");
    RECT bar;
    if (taskbar && ::GetWindowRect(taskbar, &bar) && !::IsRectEmpty(&bar)) {
        RECT work = {};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        LONG barHeight = bar.bottom - bar.top;
        // Only a bar that accounts for the whole height missing from the work area is taken off.
        // With a bottom of 1080, a work area from 0 to 1040 and a bar from 1040 to 1080, 40 equals
        // 40 and the bottom becomes 1040. A full-height bar at the side leaves the work height
        // unchanged, so nothing is subtracted.
        if (barHeight == (out->bottom - out->top) - (work.bottom - work.top)) {
            if (work.bottom == bar.top)
                out->bottom -= barHeight;
            else if (work.top == bar.bottom)
                out->top += barHeight;
        }
    }
    return out;
}

RECT* TGetRectMenuPosE(RECT* out, RECT anchor, RECT popup, double fx, double fy, int clampMode, int extraWidth) {
    if (!out) return out;
    LONG aw = anchor.right - anchor.left, ah = anchor.bottom - anchor.top;
    // The fractions pick a point on the anchor: for {100, 50, 200, 80}, fx = 0 and fy = 1 give
    // (100, 80), its bottom-left corner.
    LONG x = anchor.left + static_cast<LONG>(aw * fx);
    LONG y = anchor.top + static_cast<LONG>(ah * fy);
    RECT s;
    TGetScreenArea(&s);
    // The extra width counts only when testing and fitting the horizontal position; the returned
    // rectangle keeps the popup's own size.
    LONG w = popup.right - popup.left + extraWidth;
    LONG h = popup.bottom - popup.top;
    if (clampMode == 0) {
        // Mode 0 flips the popup to the anchor's left side, as a submenu would open.
        if (x + w > s.right) x = anchor.left - w;
        if (anchor.bottom + h + 1 > s.bottom) y = s.bottom - h - ah;
    } else {
        // Other modes slide the popup left until it fits, and place it above the anchor when there
        // is no room below.
        if (x + w > s.right) x = s.right - w;
        if (anchor.bottom + h + 1 > s.bottom) y = anchor.top - h;
    }
    RECT r = popup;
    ::OffsetRect(&r, x - popup.left, y - popup.top);
    if (clampMode != 0) {
        if (r.left < 0) ::OffsetRect(&r, -r.left, 0);
        // If it would stick out at the top, its top edge goes to the anchor's bottom: from -20
        // with a bottom of 30, it moves down 50.
        if (r.top < 0) ::OffsetRect(&r, 0, anchor.bottom - r.top);
    }
    *out = r;
    return out;
}

RECT* TGetRectMenuPos(RECT* out, RECT anchor, RECT popup, double fx, double fy, int clampMode) {
    return TGetRectMenuPosE(out, anchor, popup, fx, fy, clampMode, 0);
}
