// Private stand-ins used by the subclassing core and the compositor until the library's own versions land.
#include "CoreStandIns.h"

#include <algorithm>

// stand-in until the library's own TGetRoot lands
HWND CoreGetRoot(HWND wnd) {
    HWND cur = wnd;
    while (cur && (::GetWindowLongW(cur, GWL_STYLE) & WS_CHILD)) {
        HWND parent = ::GetParent(cur);
        if (!parent || !::IsWindow(parent)) break;
        cur = parent;
    }
    return cur;
}

// stand-in until the library's own TIsLayered lands
BOOL CoreIsLayered(HWND wnd) {
    return static_cast<BOOL>(::GetWindowLongW(CoreGetRoot(wnd), GWL_EXSTYLE) & WS_EX_LAYERED);
}

// stand-in until the library's own TRegisterClass lands
BOOL CoreRegisterClass(const wchar_t* className, HINSTANCE module, WNDPROC proc) {
    WNDCLASSEXW wc = {sizeof(wc)};
    if (::GetClassInfoExW(module, className, &wc)) return TRUE;
    wc = WNDCLASSEXW{sizeof(wc)};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    wc.lpszClassName = className;
    return ::RegisterClassExW(&wc) != 0;
}

// stand-in until the library's own TClientToScreen lands
void TClientToScreen(RECT* rect, HWND wnd) {
    if (!rect) return;
    POINT p = {rect->left, rect->top};
    ::ClientToScreen(wnd, &p);
    LONG w = rect->right - rect->left, h = rect->bottom - rect->top;
    *rect = {p.x, p.y, p.x + w, p.y + h};
}

// stand-in until the library's own TUnionRect lands
RECT TUnionRect(RECT a, RECT b) {
    bool ea = ::IsRectEmpty(&a) != FALSE, eb = ::IsRectEmpty(&b) != FALSE;
    if (ea && eb) return RECT{0, 0, 0, 0};
    if (ea) return b;
    if (eb) return a;
    RECT u;
    ::UnionRect(&u, &a, &b);
    return u;
}

// stand-in until the library's own TGetScreenArea lands (primary screen and other monitors; no taskbar cut)
RECT* TGetScreenArea(RECT* out) {
    *out = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT virt = {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    virt.right = virt.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    virt.bottom = virt.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    out->right = std::max(out->right, virt.right);
    out->bottom = std::max(out->bottom, virt.bottom);
    return out;
}

// stand-in until the library's own TCreateColorHDC lands (plain premultiplied fill instead of GDI+)
HDC CoreCreateColorHDC(HWND wnd, int width, int height, DWORD argb) {
    if (width < 1 || height < 1) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
    // A DIB section needs no device compatibility; a memory DC of the screen avoids the cost of a
    // window's device context on every scratch surface.
    (void)wnd;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) {
        ::DeleteDC(dc);
        return nullptr;
    }
    ::SelectObject(dc, bmp);
    DWORD* px = static_cast<DWORD*>(bits);
    size_t n = static_cast<size_t>(width) * height;
    DWORD a = argb >> 24;
    DWORD r = ((argb >> 16) & 0xFF) * a / 255, g = ((argb >> 8) & 0xFF) * a / 255, b = (argb & 0xFF) * a / 255;
    DWORD value = (a << 24) | (r << 16) | (g << 8) | b;
    if (value != 0) std::fill(px, px + n, value);  // a new DIB section starts zeroed
    return dc;
}

// stand-in until the library's own TAlphaBlend2 lands
int CoreAlphaBlend2(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, BYTE alpha) {
    if (!dst || !src || width < 1 || height < 1) return 1;
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::AlphaBlend(dst, x, y, width, height, src, xs, ys, width, height, bf);
    return 1;
}

// Pixel memory and size of a surface's DIB section (bottom-up rows); null when the DC holds none.
void* CoreSurfaceBits(HDC surface, SIZE* size) {
    if (!surface) return nullptr;
    DIBSECTION ds = {};
    HGDIOBJ bmp = ::GetCurrentObject(surface, OBJ_BITMAP);
    if (!bmp || ::GetObjectW(bmp, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBitsPixel != 32) return nullptr;
    ::GdiFlush();
    if (size) *size = {ds.dsBm.bmWidth, ds.dsBm.bmHeight};
    return ds.dsBm.bmBits;
}

// stand-in until the drawing-object registry lands: paints a window's objects of one pass
void CoreDrawPaint(HDC, HWND, int, RECT) {}

// stand-in until the drawing-object registry lands: lays a window's objects out
void CoreDrawRelayout(HWND) {}

// stand-in until the drawing-object registry lands: passes a state mask to one object
void CoreDrawSetState(int, UINT) {}

// stand-in until the drop shadow lands: no window has a shadow yet
BOOL CoreShadowRebuild(HWND) { return FALSE; }
