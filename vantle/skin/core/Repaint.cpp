// The repaint exports and the painting helpers built on the compositor's messages.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "PaintHooks.h"
#include "Surface.h"
#include "VantleApi.h"
#include "WindowUtils.h"
#include "Raii.h"
#include "TSubHdc.h"

// The message carries the address of this call's own copy of the rectangle, which is sound because
// SendMessageW returns only after the message is handled; a posted message would find it gone.
LRESULT TDoInvalidate(HWND wnd, RECT rect) {
    return ::SendMessageW(wnd, TM_INVALIDATE, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&rect));
}

LRESULT TDoPaint(HWND wnd, RECT rect) {
    return ::SendMessageW(wnd, TM_PAINT, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&rect));
}

// Returns 0 for a dead handle, for a child without its own WS_VISIBLE bit, and when TM_INVALIDATE
// answers 0; a hidden top-level window still passes. Otherwise the result is that of TM_PAINT.
int TDoInvalidateAndPaint(HWND wnd, int left, int top, int right, int bottom) {
    if (!::IsWindow(wnd)) return 0;
    LONG style = ::GetWindowLongW(wnd, GWL_STYLE);
    if (!(style & WS_VISIBLE) && (style & WS_CHILD)) return 0;
    RECT rect = {left, top, right, bottom};
    if (!::SendMessageW(wnd, TM_INVALIDATE, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&rect))) return 0;
#ifndef NDEBUG
    static int calls = 0;
    wchar_t line[64];
    std::swprintf(line, 64, L"\n -- TDoInvalidateAndPaint:%d", calls++);
    ::OutputDebugStringW(line);
#endif
    return static_cast<int>(
        ::SendMessageW(wnd, TM_PAINT, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&rect)));
}

BOOL TDoInvalidateShadow(HWND wnd) {
    // The shadow behaviour rebuilds and shows itself here once it exists.
    return ::IsWindow(wnd) ? CoreShadowRebuild(wnd) : FALSE;
}

namespace {

// Renders into a scratch surface as large as the area, then blends it onto target at (0, 0),
// wherever the area lies: area (10, 20, 110, 70) fills 100 by 50 pixels from target's corner. The
// result is 1 even when no surface could be made, so it tells nothing about success.
int PaintInto(HWND wnd, HDC target, RECT area, UINT msg, DWORD childrenOnly) {
    if (::IsRectEmpty(&area)) area = WindowRectInClient(wnd);
    const int w = area.right - area.left, h = area.bottom - area.top;
    raii::SurfaceDc scratch(CreateSurfaceDC(nullptr, w, h));
    if (!scratch) return 1;
    TPaintRequest request = {area, scratch.get(), 0, childrenOnly};
    ::SendMessageW(wnd, msg, 0, reinterpret_cast<LPARAM>(&request));
    TAlphaBlend2(target, 0, 0, w, h, scratch.get(), 0, 0, 255);
    return 1;
}

}  // namespace

int TPaintHDC(HWND wnd, HDC target, RECT area, DWORD childrenOnly) {
    return PaintInto(wnd, target, area, TM_PAINTTREE, childrenOnly);
}

// TM_PAINTTODC addresses this one window, where TSub::PostDispatch hands the request to PaintToDC
// while the message result is below 3.
int TPaintSelfHDC(HWND wnd, HDC target, RECT area) { return PaintInto(wnd, target, area, TM_PAINTTODC, 0); }

// Replaces the window's region with its full rectangle, without a redraw. A window of zero width
// or height keeps the region it has.
void TResetWndRgn(HWND wnd) {
    RECT w;
    if (!::GetWindowRect(wnd, &w)) return;
    const int width = w.right - w.left, height = w.bottom - w.top;
    if (!width || !height) return;
    raii::Region rgn(::CreateRectRgn(0, 0, width, height));
    if (rgn && ::SetWindowRgn(wnd, rgn.get(), FALSE)) rgn.release();  // the window owns it now
}

void TMoveLayered(HWND wnd, int x, int y, int width, int height, BOOL updateChain) {
    RECT m;
    TGetScreenArea(&m);
    if (x >= m.right || y >= m.bottom || x + width <= 0 || y + height <= 0) return;
    RECT o;
    if (!::GetWindowRect(wnd, &o)) return;
    RECT n = {x, y, x + width, y + height};
    // Old and new place share one surface, measured from the union's corner. Moving a 200 by 100
    // window from (100, 100) to (150, 100) gives a 250 by 100 union, with the old place at (0, 0)
    // and the new at (50, 0).
    RECT u = TUnionRect(n, o);
    const int uw = u.right - u.left, uh = u.bottom - u.top;
    raii::SurfaceDc first(CreateSurfaceDC(nullptr, uw, uh));
    raii::SurfaceDc second(CreateSurfaceDC(nullptr, uw, uh));
    if (first && second) {
        // The empty rectangle selects the whole window. PaintInto draws at the origin, hence a
        // second surface before the copy to the old place.
        TPaintHDC(wnd, second.get(), RECT{}, 0);
        ::BitBlt(first.get(), o.left - u.left, o.top - u.top, o.right - o.left, o.bottom - o.top, second.get(), 0, 0,
                 SRCCOPY);
        raii::Region rgn(::CreateRectRgn(0, 0, uw, uh));
        if (rgn && ::SetWindowRgn(wnd, rgn.get(), FALSE)) rgn.release();
        POINT pos = {x, y}, source = {x - u.left, y - u.top};
        SIZE size = {width, height};
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        const bool updated = ::UpdateLayeredWindow(wnd, nullptr, &pos, &size, first.get(), &source, 0, &bf, ULW_ALPHA);
        if (auto* compositor = static_cast<TSubHdc*>(FindSub(wnd, SUB_HDC))) compositor->ForgetShown();
        if (updated) ::SendMessageW(wnd, TM_LAYEREDUPDATED, 0, 0);
    }
    first.reset();
    second.reset();
    // Rereads each object's windowRect, which TSub::PreFilter compares on WM_MOVE; this runs even
    // if the surfaces failed.
    if (updateChain) UpdateChain(wnd);
}

// Clears the picture's pixels where the mask's alpha is exactly 255; partly transparent ones stay.
// The mask's top-left corner lies at place's corner.
void TEraseUnderOpaque(HWND wnd, HDC picture, int width, int height, HDC mask, RECT place) {
    if (!picture || width < 1 || height < 1) return;
    const int pw = place.right - place.left, ph = place.bottom - place.top;
    raii::SurfaceDc pic(CreateSurfaceDC(nullptr, width, height));
    raii::SurfaceDc msk(CreateSurfaceDC(nullptr, pw, ph));
    if (!pic || !msk || !mask) return;
    ::BitBlt(pic.get(), 0, 0, width, height, picture, 0, 0, SRCCOPY);
    ::BitBlt(msk.get(), 0, 0, pw, ph, mask, 0, 0, SRCCOPY);
    SIZE ps = {}, ms = {};
    auto* p = reinterpret_cast<DWORD*>(SurfaceBits(pic.get(), &ps));
    auto* q = reinterpret_cast<const DWORD*>(SurfaceBits(msk.get(), &ms));
    if (!p || !q) return;
    // Clipping keeps both indexes in range: with place.left at -5, x starts at 0 and reads mask
    // column 5.
    const int y0 = std::max<int>(0, place.top), y1 = std::min<int>(height, place.bottom);
    const int x0 = std::max<int>(0, place.left), x1 = std::min<int>(width, place.right);
    for (int y = y0; y < y1; ++y) {
        DWORD* row = p + static_cast<size_t>(height - 1 - y) * width;  // bottom-up rows
        // With ph 4 and place.top 2, y 2 reads the last stored row, 3.
        const DWORD* mrow = q + static_cast<size_t>(ph - 1 - (y - place.top)) * pw;
        for (int x = x0; x < x1; ++x)
            if ((mrow[x - place.left] >> 24) == 255) row[x] = 0;
    }
    ::BitBlt(picture, 0, 0, width, height, pic.get(), 0, 0, SRCCOPY);
}
